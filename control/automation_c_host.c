/* A host written in C: the header is plain C, and this is how such a host drives the
 * control. Returns 0, or the number of the step that went wrong. */
#include "control/automation.h"

static int g_events;
static int g_lastCode;

/* Other events, or this one with a different argument count, leave both globals alone, so they
   record key codes only. */
static void OnEvent(void* context, int32_t dispid, const tqx_variant* args, uint32_t count) {
  (void)context;
  if (dispid == TQX_DISPID_KEYCODEEVENT && count == 1) {
    ++g_events;
    g_lastCode = args[0].value;
  }
}

int tq780x_c_host_round_trip(void) {
  tqx_object* factory = 0;
  tqx_object* control = 0;
  tqx_object* point = 0;
  tqx_event_sink sink;
  uint32_t cookie = 0;
  tqx_variant key = tqx_i2(9);
  tqx_variant code = tqx_i2(0x5A);
  tqx_variant result;
  int failed = 0;

  if (DllGetClassObject(&TQX_CLSID_TQ780X, &TQX_IID_IClassFactory, &factory) != TQX_S_OK) return 1;
  if (factory->vtbl->CreateInstance(factory, 0, &TQX_IID_IDispatch, &control) != TQX_S_OK) {
    tqx_release(factory);
    return 2;
  }
  /* The factory is only needed to create the control, so its reference goes back on both paths. */
  tqx_release(factory);
  sink.invoke = OnEvent;
  sink.context = 0;
  if (control->vtbl->FindConnectionPoint(control, &TQX_DIID__DTQ780XEvents, &point) != TQX_S_OK ||
      point->vtbl->Advise(point, &sink, &cookie) != TQX_S_OK) {
    /* If Advise was what failed, cookie is still 0, which the control never hands out first, so
       the Unadvise below finds no sink. */
    failed = 3;
  } else if (tqx_invoke(control, TQX_DISPID_KEY, TQX_DISPATCH_PROPERTYPUT, &key, 1, 0) !=
                 TQX_S_OK ||
             tqx_invoke(control, TQX_DISPID_ADDKEYCODE, TQX_DISPATCH_METHOD, &code, 1, &result) !=
                 TQX_S_OK ||
             result.vt != TQX_VT_BOOL || result.value != -1) {
    failed = 4;
  } else if (g_events != 1 || g_lastCode != 0x5A) {
    /* The event has to arrive before AddKeyCode returns, carrying the same code: one call with
       0x5A gives a count of 1 and a last code of 0x5A. */
    failed = 5;
  } else if (tqx_invoke(control, TQX_DISPID_GETKEYCODELEN, TQX_DISPATCH_METHOD, 0, 0, &result) !=
                 TQX_S_OK ||
             result.vt != TQX_VT_I2 || result.value != 1) {
    failed = 6;
  }
  if (point) {
    point->vtbl->Unadvise(point, cookie);
    tqx_release(point);
  }
  tqx_release(control);
  /* Unloading is asked about only after the last release, and an earlier failure keeps its number. */
  if (!failed && DllCanUnloadNow() != TQX_S_OK) failed = 7;
  return failed;
}
