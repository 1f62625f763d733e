/* The keyboard control's automation interface: the C ABI of libtq780x.so.
 *
 * A host (a C or C++ program, Python through ctypes, the programming tool) reaches the
 * control only through what this header declares:
 *
 *   1. DllGetClassObject(&TQX_CLSID_TQ780X, &TQX_IID_IClassFactory, &factory), or through
 *      the registry of classes that DllRegisterServer writes (see control/host.h);
 *   2. factory->vtbl->CreateInstance(factory, NULL, &TQX_IID_IDispatch, &control), then
 *      factory->vtbl->Release(factory);
 *   3. control->vtbl->Invoke(control, dispid, flags, args, count, &result, &argErr);
 *   4. events: FindConnectionPoint(control, &TQX_DIID__DTQ780XEvents, &point), then
 *      point->vtbl->Advise(point, &sink, &cookie); the sink is called synchronously from
 *      inside the member call that fires the event;
 *   5. Release every object it holds; DllCanUnloadNow() is TQX_S_OK once none is left.
 *
 * Every object is a tqx_object: a pointer to one table of functions (tqx_object_vtbl).
 * Each kind of object implements the entries that belong to it and answers TQX_E_NOTIMPL
 * for the others. Objects are reference counted: a new object, and every object handed
 * out through an out-parameter, carries one reference that the receiver releases.
 *
 * All calls are made on the host's thread (apartment model). Nothing here blocks except
 * the device members (a download runs to its end inside the call) and the modal dialogs.
 *
 * The layout of every struct and the order of the table entries are fixed: new entries
 * are only ever added at the end.
 */
#ifndef TQ780_CONTROL_AUTOMATION_H_
#define TQ780_CONTROL_AUTOMATION_H_

#include <stdint.h>

#if defined(__GNUC__)
#define TQX_API __attribute__((visibility("default")))
#else
#define TQX_API
#endif

#ifdef __cplusplus
extern "C" {
#endif

/* ---- Result codes (32-bit, negative = failure, the automation values) ---- */

typedef int32_t tqx_result;

#define TQX_SUCCEEDED(r) ((tqx_result)(r) >= 0)
#define TQX_FAILED(r) ((tqx_result)(r) < 0)
/* The low 16 bits: 394 for TQX_CTL_E_GETNOTSUPPORTED. */
#define TQX_RESULT_CODE(r) ((uint32_t)(r)&0xFFFFu)

#define TQX_S_OK ((tqx_result)0)
#define TQX_S_FALSE ((tqx_result)1)
#define TQX_E_NOTIMPL ((tqx_result)0x80004001u)     /* entry not offered by this object */
#define TQX_E_NOINTERFACE ((tqx_result)0x80004002u) /* unknown interface id */
#define TQX_E_POINTER ((tqx_result)0x80004003u)     /* a required pointer was NULL */
#define TQX_E_FAIL ((tqx_result)0x80004005u)
#define TQX_E_ACCESSDENIED ((tqx_result)0x80070005u) /* a library others could have replaced */
#define TQX_E_UNEXPECTED ((tqx_result)0x8000FFFFu)   /* e.g. a dialog without a Qt application */
#define TQX_E_OUTOFMEMORY ((tqx_result)0x8007000Eu)
#define TQX_E_INVALIDARG ((tqx_result)0x80070057u)
#define TQX_E_NOT_SUFFICIENT_BUFFER ((tqx_result)0x8007007Au)
#define TQX_CLASS_E_NOAGGREGATION ((tqx_result)0x80040110u)
#define TQX_CLASS_E_CLASSNOTAVAILABLE ((tqx_result)0x80040111u)
#define TQX_REGDB_E_CLASSNOTREG ((tqx_result)0x80040154u) /* not in the registry */
#define TQX_SELFREG_E_TYPELIB ((tqx_result)0x80040200u)
#define TQX_SELFREG_E_CLASS ((tqx_result)0x80040201u)
#define TQX_DISP_E_MEMBERNOTFOUND ((tqx_result)0x80020003u) /* unknown DISPID or wrong kind */
#define TQX_DISP_E_TYPEMISMATCH ((tqx_result)0x80020005u)   /* see argErr */
#define TQX_DISP_E_UNKNOWNNAME ((tqx_result)0x80020006u)
#define TQX_DISP_E_OVERFLOW ((tqx_result)0x8002000Au) /* value does not fit; see argErr */
#define TQX_DISP_E_BADPARAMCOUNT ((tqx_result)0x8002000Eu)
/* A property that cannot be read (automation error 394). */
#define TQX_CTL_E_GETNOTSUPPORTED ((tqx_result)0x800A018Au)

/* ---- Identifiers ---- */

typedef struct tqx_guid {
  uint32_t data1;
  uint16_t data2;
  uint16_t data3;
  uint8_t data4[8];
} tqx_guid;

#define TQX_LIBID_TQ780XLib_STRING "{AF118523-3ABC-11D3-B4E7-0080C86EBE10}"
#define TQX_DIID__DTQ780X_STRING "{AF118524-3ABC-11D3-B4E7-0080C86EBE10}"
#define TQX_DIID__DTQ780XEvents_STRING "{AF118525-3ABC-11D3-B4E7-0080C86EBE10}"
#define TQX_CLSID_TQ780X_STRING "{AF118526-3ABC-11D3-B4E7-0080C86EBE10}"
#define TQX_CLSID_TQ780XPropPage_STRING "{AF118527-3ABC-11D3-B4E7-0080C86EBE10}"
#define TQX_PROGID_TQ780X "TQ780X.TQ780XCtrl.1"
#define TQX_PROGID_TQ780XPropPage "TQ780X.TQ780XPropPage.1"

TQX_API extern const tqx_guid TQX_LIBID_TQ780XLib;
TQX_API extern const tqx_guid TQX_DIID__DTQ780X;        /* dispatch interface */
TQX_API extern const tqx_guid TQX_DIID__DTQ780XEvents;  /* event interface */
TQX_API extern const tqx_guid TQX_CLSID_TQ780X;         /* the control */
TQX_API extern const tqx_guid TQX_CLSID_TQ780XPropPage; /* its property page */

/* Interface ids a host may ask QueryInterface for. The control answers IUnknown,
 * IDispatch, _DTQ780X and IConnectionPointContainer; a class factory IUnknown and
 * IClassFactory; a connection point IUnknown and IConnectionPoint; the property page
 * IUnknown. Each answer is the same object with one more reference. */
TQX_API extern const tqx_guid TQX_IID_IUnknown;
TQX_API extern const tqx_guid TQX_IID_IClassFactory;
TQX_API extern const tqx_guid TQX_IID_IDispatch;
TQX_API extern const tqx_guid TQX_IID_IConnectionPointContainer;
TQX_API extern const tqx_guid TQX_IID_IConnectionPoint;

/* "{XXXXXXXX-XXXX-XXXX-XXXX-XXXXXXXXXXXX}" with capitals; `out` holds 39 chars. A NULL
 * guid writes "", a NULL out nothing. */
TQX_API void TQX_GuidToString(const tqx_guid* guid, char* out);
/* Parses that form (either case). Returns 1, or 0 for a malformed text. */
TQX_API int32_t TQX_GuidFromString(const char* text, tqx_guid* guid);

/* ---- Typed values ---- */

typedef enum tqx_vartype {
  TQX_VT_EMPTY = 0, /* no value (a method without result) */
  TQX_VT_I2 = 2,    /* Integer: signed 16-bit */
  TQX_VT_I4 = 3,    /* Long: signed 32-bit; how an enumeration value travels */
  TQX_VT_BOOL = 11  /* automation Boolean: -1 true, 0 false */
} tqx_vartype;

typedef struct tqx_variant {
  uint16_t vt;       /* a tqx_vartype */
  uint16_t reserved; /* 0 */
  int32_t value;     /* VT_I2: -32768..32767; VT_BOOL: -1 or 0; VT_I4: any */
} tqx_variant;

/* Arguments are converted as automation does: an Integer parameter takes I2, I4 within
 * -32768..32767 (else TQX_DISP_E_OVERFLOW) or BOOL; a Boolean parameter takes any of the
 * three, non-zero counting as true; an MSR_COUNTRY parameter takes I2 or I4 within the
 * 16-bit range. Any other vt gives TQX_DISP_E_TYPEMISMATCH. */

/* The MSR_COUNTRY enumeration: keyboard type for the card reader's data. */
typedef enum MSR_COUNTRY {
  MSR_US = 0,    /* "USA" */
  MSR_UK = 1,    /* "ENGLAND" */
  MSR_IT = 2,    /* "ITALY" */
  MSR_SP = 3,    /* "SPANISH" */
  MSR_GR = 0x10, /* "GERMAN" */
  MSR_FR = 0x11  /* "FRENCH" */
} MSR_COUNTRY;

/* ---- Dispatch identifiers of _DTQ780X and _DTQ780XEvents ---- */

enum {
  TQX_DISPID_KEY = 1,            /* property Integer */
  TQX_DISPID_DELAYTIME = 2,      /* property Integer; writing sends the delay setting */
  TQX_DISPID_BUZZER = 3,         /* property Boolean; writing sends the buzzer setting */
  TQX_DISPID_SCANCODEENABLE = 4, /* property Boolean; writing sends the frame */
  TQX_DISPID_CAPKEYDATA = 5,     /* property Boolean; keystroke capture */
  TQX_DISPID_MSRCOUNTRY = 6,     /* property MSR_COUNTRY, write only */
  TQX_DISPID_PROGRAM = 7,        /* Program(Key) As Boolean */
  TQX_DISPID_RESETKEY = 8,       /* ResetKey(Key) */
  TQX_DISPID_REMOVEALL = 9,      /* RemoveAll() */
  TQX_DISPID_COPY = 10,          /* Copy(SourKey, DestKey) As Boolean */
  TQX_DISPID_ADDKEYCODE = 11,    /* AddKeyCode(bCode) As Boolean */
  TQX_DISPID_GETKEYCODE = 12,    /* GetKeyCode(Index) As Integer */
  TQX_DISPID_GETKEYCODELEN = 13, /* GetKeyCodeLen() As Integer */
  TQX_DISPID_SENDCODEPACK = 14,  /* SendCodePack(CODE1, CODE2, CODE3) As Boolean */
  TQX_DISPID_SETSPEED = 15,      /* SetSpeed(Delay, Repeat) As Boolean */
  TQX_DISPID_DIRECTIOCTRL = 16,  /* DirectIOCtrl(Code) As Boolean */
  TQX_DISPID_MOUSEENABLE = 17,   /* MouseEnable(bFlag) */
  TQX_DISPID_ABOUTBOX = -552,    /* AboutBox() */
  TQX_DISPID_KEYCODEEVENT = 1,   /* event KeyCodeEvent(nCode As Integer) */
  TQX_DISPID_ONVIRTUALKEY = 2    /* event OnVirtualKey(VKScan As Integer) */
};

/* Invoke flags: a property is read with PROPERTYGET (0 arguments) and written with
 * PROPERTYPUT (1 argument, the value); a method is called with METHOD. METHOD together
 * with PROPERTYGET is accepted for both, as automation hosts send it. Any other use
 * gives TQX_DISP_E_MEMBERNOTFOUND. */
#define TQX_DISPATCH_METHOD 0x1
#define TQX_DISPATCH_PROPERTYGET 0x2
#define TQX_DISPATCH_PROPERTYPUT 0x4

/* ---- Events ---- */

/* Called with the event's DISPID and its arguments (one VT_I2 for both events), on the
 * thread of the member call that fires it, before that call returns. The sink may call
 * the control again, and may Unadvise itself. */
typedef void (*tqx_event_fn)(void* context, int32_t dispid, const tqx_variant* args,
                             uint32_t argCount);

typedef struct tqx_event_sink {
  tqx_event_fn invoke;
  void* context; /* handed back unchanged */
} tqx_event_sink;

/* ---- Drawing ---- */

typedef struct tqx_rect {
  int32_t left, top, right, bottom; /* right and bottom lie just outside */
} tqx_rect;

/* Verbs for DoVerb. */
#define TQX_VERB_PRIMARY 0
#define TQX_VERB_PROPERTIES (-7) /* the "Properties" verb: opens the property page */

/* ---- Objects ---- */

typedef struct tqx_object tqx_object;

typedef struct tqx_object_vtbl {
  /* Every object. */
  tqx_result (*QueryInterface)(tqx_object* self, const tqx_guid* iid, tqx_object** out);
  uint32_t (*AddRef)(tqx_object* self);  /* returns the new count */
  uint32_t (*Release)(tqx_object* self); /* returns the new count; 0 destroys the object */

  /* Class factory. `outer` must be NULL (no aggregation). */
  tqx_result (*CreateInstance)(tqx_object* self, tqx_object* outer, const tqx_guid* iid,
                               tqx_object** out);
  /* Non-zero adds a lock on the module, zero removes one. */
  tqx_result (*LockServer)(tqx_object* self, int32_t lock);

  /* Dispatch (the control). Member names compare without regard to case. */
  tqx_result (*GetIDsOfNames)(tqx_object* self, const char* name, int32_t* dispid);
  /* args[0..argCount-1] in the order of the member's parameters (left to right).
   * `result` may be NULL; it receives VT_EMPTY for members without a result. `argErr`
   * may be NULL; on TQX_DISP_E_TYPEMISMATCH or TQX_DISP_E_OVERFLOW it receives the index
   * of the argument at fault. */
  tqx_result (*Invoke)(tqx_object* self, int32_t dispid, uint16_t flags, const tqx_variant* args,
                       uint32_t argCount, tqx_variant* result, uint32_t* argErr);

  /* Connection point container (the control): the point of TQX_DIID__DTQ780XEvents. */
  tqx_result (*FindConnectionPoint)(tqx_object* self, const tqx_guid* iid, tqx_object** point);
  /* Connection point: the sink is copied; cookie is non-zero. Unadvise of a cookie that is
   * not attached gives TQX_E_INVALIDARG. A point keeps its control alive. */
  tqx_result (*Advise)(tqx_object* self, const tqx_event_sink* sink, uint32_t* cookie);
  tqx_result (*Unadvise)(tqx_object* self, uint32_t cookie);

  /* Persistence (the control). The saved state is the version stamp 0x00010000 and the
   * extent, 12 bytes (three little-endian 32-bit numbers); nothing of the key table or the
   * properties. Save with buffer NULL or capacity too small sets *size and gives
   * TQX_E_NOT_SUFFICIENT_BUFFER (NULL buffer: TQX_S_OK). A non-zero clearDirty clears
   * the modified flag. Load of fewer than 12 bytes gives TQX_E_INVALIDARG. */
  tqx_result (*InitNew)(tqx_object* self);
  tqx_result (*Save)(tqx_object* self, uint8_t* buffer, uint32_t capacity, uint32_t* size,
                     int32_t clearDirty);
  tqx_result (*Load)(tqx_object* self, const uint8_t* data, uint32_t size);
  /* TQX_S_OK when modified since the last clearing save, TQX_S_FALSE otherwise. */
  tqx_result (*IsDirty)(tqx_object* self);
  /* The extent in 0.01 mm. */
  tqx_result (*GetExtent)(tqx_object* self, int32_t* cx, int32_t* cy);
  tqx_result (*SetExtent)(tqx_object* self, int32_t cx, int32_t cy);

  /* Appearance and activation (the control). Misc status 0x20591; control flags are
   * the framework's default (0x2, clip the paint context) plus windowless activation
   * (0x10). */
  tqx_result (*GetMiscStatus)(tqx_object* self, uint32_t* status);
  tqx_result (*GetControlFlags)(tqx_object* self, uint32_t* flags);
  /* Design-time drawing on a QPainter* of the host, with its current pen and brush. */
  tqx_result (*Draw)(tqx_object* self, void* painter, const tqx_rect* bounds);
  /* The same drawing into 32-bit ARGB pixels (stride in bytes), for hosts without Qt:
   * the painter starts with a black pen and no brush. */
  tqx_result (*DrawImage)(tqx_object* self, uint32_t* pixels, int32_t width, int32_t height,
                          int32_t stride);
  /* The control's property pages (one: TQX_CLSID_TQ780XPropPage). Sets *count; copies
   * at most `capacity` ids. */
  tqx_result (*GetPages)(tqx_object* self, tqx_guid* pages, uint32_t capacity, uint32_t* count);
  /* Control: TQX_VERB_PROPERTIES opens the property page modally. Property page:
   * TQX_VERB_PRIMARY or TQX_VERB_PROPERTIES shows it modally. `parent` is a QWidget* or
   * NULL. Without a running QApplication: TQX_E_UNEXPECTED, nothing shown. Other verbs:
   * TQX_E_NOTIMPL. */
  tqx_result (*DoVerb)(tqx_object* self, int32_t verb, void* parent);
} tqx_object_vtbl;

struct tqx_object {
  const tqx_object_vtbl* vtbl;
};

/* ---- Module entry points ---- */

/* Writes the type library, the two classes and their ProgIDs into the registry file
 * ($TQ780_REGISTRY, else $XDG_CONFIG_HOME/tq780/registry.json, else
 * ~/.config/tq780/registry.json), then calls InstallDriver() of the port driver.
 * TQX_S_OK; TQX_SELFREG_E_TYPELIB when the file cannot be read (malformed: it is left as it
 * is) or written in the type library step; TQX_SELFREG_E_CLASS when the class step fails. */
TQX_API tqx_result DllRegisterServer(void);
/* Removes exactly the entries DllRegisterServer wrote; other entries stay. Entries that
 * are not there are no failure. Same failure codes. */
TQX_API tqx_result DllUnregisterServer(void);
/* The class factory of TQX_CLSID_TQ780X or TQX_CLSID_TQ780XPropPage;
 * TQX_CLASS_E_CLASSNOTAVAILABLE for another class. */
TQX_API tqx_result DllGetClassObject(const tqx_guid* clsid, const tqx_guid* iid, tqx_object** out);
/* TQX_S_OK when no object of the module is alive and no lock is held, else TQX_S_FALSE. */
TQX_API tqx_result DllCanUnloadNow(void);

/* The registry file's path as the entry points use it now. Returns its length; copies it
 * with a terminating 0 when `capacity` allows. */
TQX_API uint32_t TQX_RegistryPath(char* buffer, uint32_t capacity);

/* The keyboard link the control's device members reach, as its port driver finds it now
 * (nothing is opened or borrowed): TQX_S_OK with its name for the operator ("simulated
 * keyboard", "serio0") in `text`, and *real (when not NULL) 1 for a real keyboard's port, 0
 * otherwise; TQX_E_FAIL when no link can be chosen (a configuration file that is not good),
 * with the reason in `text`; TQX_E_NOT_SUFFICIENT_BUFFER when the text and its terminating 0
 * do not fit in `capacity` bytes; TQX_E_POINTER when `text` is NULL. */
TQX_API tqx_result TQX_GetLink(char* text, uint32_t capacity, int32_t* real);

/* The keyboard held for the host across the device members it calls next, until TQX_Unhold,
 * through the control's port driver (its LNK_Hold): a download of many keys, with the mouse
 * port off, is then one unit on the keyboard that no other program gets into, and the port
 * is borrowed once. TQX_S_OK when held; TQX_E_FAIL when another program holds the keyboard,
 * it cannot be reached, or it is held already, with the reason in `why` (cut to fit in
 * `capacity` bytes with its terminating 0; `why` may be NULL). Holds do not nest. */
TQX_API tqx_result TQX_Hold(char* why, uint32_t capacity);
/* Gives the keyboard back; nothing when it is not held. Called inside a device member's
 * transfer (from an event sink), the hold ends when that transfer does. */
TQX_API void TQX_Unhold(void);
/* What the keyboard answered to the last byte a device member sent (0xFA taken, 0xFE
 * refused), -1 when nothing answered or nothing was sent yet: after a member returned false,
 * it tells a keyboard that refuses from one that is not there. */
TQX_API int32_t TQX_LastReply(void);

/* The string resources by number (1, 2, 200); NULL for another number. */
TQX_API const char* TQX_LoadString(uint32_t id);

/* ---- The type library as data ---- */

enum { TQX_MEMBER_PROPERTY = 1, TQX_MEMBER_METHOD = 2, TQX_MEMBER_EVENT = 3 };
enum { TQX_ACCESS_READ = 1, TQX_ACCESS_WRITE = 2 };

typedef struct tqx_type_param {
  const char* name;
  uint16_t vt;          /* tqx_vartype */
  const char* typeName; /* "short", "VARIANT_BOOL" */
} tqx_type_param;

typedef struct tqx_type_member {
  int32_t dispid;
  const char* name;
  uint16_t kind;        /* TQX_MEMBER_* */
  uint16_t access;      /* properties: TQX_ACCESS_* bits; methods and events: 0 */
  uint16_t vt;          /* property type or method result; VT_EMPTY for none */
  const char* typeName; /* "short", "VARIANT_BOOL", "MSR_COUNTRY", "void" */
  uint32_t paramCount;
  const tqx_type_param* params;
  const char* helpString; /* NULL when none */
} tqx_type_member;

typedef struct tqx_type_interface {
  const char* name;
  tqx_guid iid;
  const char* helpString;
  uint32_t memberCount;
  const tqx_type_member* members;
} tqx_type_interface;

typedef struct tqx_type_enum_value {
  const char* name;
  int32_t value;
  const char* helpString;
} tqx_type_enum_value;

typedef struct tqx_type_enum {
  const char* name;
  uint32_t valueCount;
  const tqx_type_enum_value* values;
} tqx_type_enum;

typedef struct tqx_type_coclass {
  const char* name;
  tqx_guid clsid;
  const char* helpString;
  const char* progId;
  tqx_guid defaultInterface; /* _DTQ780X */
  tqx_guid defaultSource;    /* _DTQ780XEvents */
} tqx_type_coclass;

typedef struct tqx_typelib {
  const char* name; /* "TQ780XLib" */
  tqx_guid libid;
  uint16_t majorVersion, minorVersion; /* 1.0 */
  uint32_t lcid;                       /* 0x0409 */
  const char* helpString;
  const char* helpFile; /* "TQ780X.hlp" (not shipped) */
  tqx_type_interface dispatch;
  tqx_type_interface events;
  tqx_type_coclass coclass;
  tqx_type_enum msrCountry;
} tqx_typelib;

TQX_API const tqx_typelib* TQX_GetTypeLib(void);

/* ---- Short forms for C and C++ hosts ---- */

static inline uint32_t tqx_release(tqx_object* o) { return o->vtbl->Release(o); }
static inline tqx_result tqx_invoke(tqx_object* o, int32_t dispid, uint16_t flags,
                                    const tqx_variant* args, uint32_t argCount,
                                    tqx_variant* result) {
  return o->vtbl->Invoke(o, dispid, flags, args, argCount, result, (uint32_t*)0);
}
static inline tqx_variant tqx_i2(int16_t v) {
  tqx_variant x;
  x.vt = TQX_VT_I2;
  x.reserved = 0;
  x.value = v;
  return x;
}
static inline tqx_variant tqx_bool(int on) {
  tqx_variant x;
  x.vt = TQX_VT_BOOL;
  x.reserved = 0;
  x.value = on ? -1 : 0;
  return x;
}

#ifdef __cplusplus
}
#endif

#endif /* TQ780_CONTROL_AUTOMATION_H_ */
