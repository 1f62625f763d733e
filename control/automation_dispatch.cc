/*
 * Turns automation calls into calls on a CTQ780XCtrl by way of a constant table with one row per
 * property or method. InvokeMember finds the row by dispid, checks the call flags and the argument
 * count, converts the arguments to plain ints, runs the row's function and packs the answer into a
 * variant. Name lookup reads the same table, so a new row is enough to make a member both findable
 * and callable. Events have a table of their own that only describes them. Nothing here keeps
 * state between calls.
 */
#include "control/automation_dispatch.h"

#include <strings.h>

#include <limits>

namespace tq780::control {
namespace {

using C = CTQ780XCtrl;
constexpr int kProperty = TQX_MEMBER_PROPERTY;
constexpr int kMethod = TQX_MEMBER_METHOD;
constexpr ArgType kInt = ArgType::kInteger;
constexpr ArgType kBool = ArgType::kBoolean;
constexpr ArgType kVoid = ArgType::kVoid;

// Loses nothing for integer arguments, because Convert has already refused values outside 16 bits.
std::int16_t I(int v) { return static_cast<std::int16_t>(v); }

// Each row holds dispid, name, kind, type, parameter count, parameters, then the getter, setter
// and method functions. The type is the property's own or the method's return type. InvokeMember
// checks for a null getter or setter but calls a method's function unchecked, so every method row
// needs one.
const Member kDispatch[] = {
    {TQX_DISPID_KEY,
     "Key",
     kProperty,
     kInt,
     0,
     {},
     [](C& c) { return int{c.GetKey()}; },
     [](C& c, int v) {
       // SetKey reports no outcome here, so the put counts as successful. Setters that do report
       // one, such as SetDelayTime, pass theirs on.
       c.SetKey(I(v));
       return true;
     },
     nullptr},
    {TQX_DISPID_DELAYTIME,
     "DelayTime",
     kProperty,
     kInt,
     0,
     {},
     [](C& c) { return int{c.GetDelayTime()}; },
     [](C& c, int v) { return c.SetDelayTime(I(v)); },
     nullptr},
    {TQX_DISPID_BUZZER,
     "Buzzer",
     kProperty,
     kBool,
     0,
     {},
     [](C& c) { return int{c.GetBuzzer()}; },
     [](C& c, int v) { return c.SetBuzzer(v != 0); },
     nullptr},
    {TQX_DISPID_SCANCODEENABLE,
     "ScanCodeEnable",
     kProperty,
     kBool,
     0,
     {},
     [](C& c) { return int{c.GetScanCodeEnable()}; },
     [](C& c, int v) {
       c.SetScanCodeEnable(v != 0);
       return true;
     },
     nullptr},
    {TQX_DISPID_CAPKEYDATA,
     "CapKeyData",
     kProperty,
     kBool,
     0,
     {},
     [](C& c) { return int{c.GetCapKeyData()}; },
     [](C& c, int v) {
       c.SetCapKeyData(v != 0);
       return true;
     },
     nullptr},
    {TQX_DISPID_MSRCOUNTRY,
     "MSRCountry",
     kProperty,
     ArgType::kMsrCountry,
     0,
     {},
     nullptr,
     [](C& c, int v) {
       // This property is write-only: its getter is null, so a read ends in
       // TQX_CTL_E_GETNOTSUPPORTED.
       c.SetMSRCountry(I(v));
       return true;
     },
     nullptr},
    {TQX_DISPID_PROGRAM,
     "Program",
     kMethod,
     kBool,
     1,
     {{{"Key", kInt}}},
     nullptr,
     nullptr,
     [](C& c, const int* a) { return int{c.Program(I(a[0]))}; }},
    {TQX_DISPID_RESETKEY,
     "ResetKey",
     kMethod,
     kVoid,
     1,
     {{{"Key", kInt}}},
     nullptr,
     nullptr,
     [](C& c, const int* a) {
       // The 0 is only there to fit the function type; a kVoid row makes SetResult store an empty
       // variant.
       c.ResetKey(I(a[0]));
       return 0;
     }},
    {TQX_DISPID_REMOVEALL,
     "RemoveAll",
     kMethod,
     kVoid,
     0,
     {},
     nullptr,
     nullptr,
     [](C& c, const int*) {
       c.RemoveAll();
       return 0;
     }},
    {TQX_DISPID_COPY,
     "Copy",
     kMethod,
     kBool,
     2,
     {{{"SourKey", kInt}, {"DestKey", kInt}}},
     nullptr,
     nullptr,
     [](C& c, const int* a) { return int{c.Copy(I(a[0]), I(a[1]))}; }},
    {TQX_DISPID_ADDKEYCODE,
     "AddKeyCode",
     kMethod,
     kBool,
     1,
     {{{"bCode", kInt}}},
     nullptr,
     nullptr,
     [](C& c, const int* a) { return int{c.AddKeyCode(I(a[0]))}; }},
    {TQX_DISPID_GETKEYCODE,
     "GetKeyCode",
     kMethod,
     kInt,
     1,
     {{{"Index", kInt}}},
     nullptr,
     nullptr,
     [](C& c, const int* a) { return int{c.GetKeyCode(I(a[0]))}; }},
    {TQX_DISPID_GETKEYCODELEN,
     "GetKeyCodeLen",
     kMethod,
     kInt,
     0,
     {},
     nullptr,
     nullptr,
     [](C& c, const int*) { return int{c.GetKeyCodeLen()}; }},
    {TQX_DISPID_SENDCODEPACK,
     "SendCodePack",
     kMethod,
     kBool,
     3,
     {{{"CODE1", kInt}, {"CODE2", kInt}, {"CODE3", kInt}}},
     nullptr,
     nullptr,
     [](C& c, const int* a) { return int{c.SendCodePack(I(a[0]), I(a[1]), I(a[2]))}; }},
    {TQX_DISPID_SETSPEED,
     "SetSpeed",
     kMethod,
     kBool,
     2,
     {{{"Delay", kInt}, {"Repeat", kInt}}},
     nullptr,
     nullptr,
     [](C& c, const int* a) { return int{c.SetSpeed(I(a[0]), I(a[1]))}; }},
    {TQX_DISPID_DIRECTIOCTRL,
     "DirectIOCtrl",
     kMethod,
     kBool,
     1,
     {{{"Code", kInt}}},
     nullptr,
     nullptr,
     [](C& c, const int* a) { return int{c.DirectIOCtrl(I(a[0]))}; }},
    {TQX_DISPID_MOUSEENABLE,
     "MouseEnable",
     kMethod,
     kVoid,
     1,
     {{{"bFlag", kBool}}},
     nullptr,
     nullptr,
     [](C& c, const int* a) {
       c.MouseEnable(a[0] != 0);
       return 0;
     }},
    {TQX_DISPID_ABOUTBOX,
     "AboutBox",
     kMethod,
     kVoid,
     0,
     {},
     nullptr,
     nullptr,
     [](C& c, const int*) {
       c.AboutBox();
       return 0;
     }},
};

// Rows here have no functions, and neither dispatch nor name lookup searches them. Their single
// integer parameter matches the one 16-bit argument that the control object sends with an event.
const Member kEvents[] = {
    {TQX_DISPID_KEYCODEEVENT,
     "KeyCodeEvent",
     TQX_MEMBER_EVENT,
     kVoid,
     1,
     {{{"nCode", kInt}}},
     nullptr,
     nullptr,
     nullptr},
    {TQX_DISPID_ONVIRTUALKEY,
     "OnVirtualKey",
     TQX_MEMBER_EVENT,
     kVoid,
     1,
     {{{"VKScan", kInt}}},
     nullptr,
     nullptr,
     nullptr},
};

// The first match wins, so dispids must be unique within the table. The pointer refers to static
// data and stays valid.
const Member* Find(std::int32_t dispid) {
  for (const Member& m : kDispatch) {
    if (m.dispid == dispid) return &m;
  }
  return nullptr;
}

bool Fits16(std::int32_t v) {
  return v >= std::numeric_limits<std::int16_t>::min() &&
         v <= std::numeric_limits<std::int16_t>::max();
}

// Converts one argument as automation would; the error result or S_OK.
tqx_result Convert(const tqx_variant& arg, ArgType type, int* out) {
  const bool integral = arg.vt == TQX_VT_I2 || arg.vt == TQX_VT_I4 || arg.vt == TQX_VT_BOOL;
  // No text or floating-point value is coerced; an empty variant is refused as well.
  if (!integral) return TQX_DISP_E_TYPEMISMATCH;
  switch (type) {
    case ArgType::kBoolean:
      *out = arg.value != 0 ? 1 : 0;
      return TQX_S_OK;
    case ArgType::kMsrCountry:
      // A boolean is refused for this type, whereas kInteger accepts one and passes true on as -1.
      // Other values share the 16-bit range check below.
      if (arg.vt == TQX_VT_BOOL) return TQX_DISP_E_TYPEMISMATCH;
      [[fallthrough]];
    case ArgType::kInteger:
      // Out-of-range values are refused and not wrapped: 40000 would otherwise reach the control
      // as -25536.
      if (!Fits16(arg.value)) return TQX_DISP_E_OVERFLOW;
      *out = arg.value;
      return TQX_S_OK;
    case ArgType::kVoid:
      break;
  }
  return TQX_DISP_E_TYPEMISMATCH;
}

void SetResult(tqx_variant* result, ArgType type, int value) {
  // Callers that don't want the answer may pass null.
  if (!result) return;
  result->reserved = 0;
  result->vt = VarTypeOf(type);
  switch (type) {
    case ArgType::kBoolean:
      // Automation's true is -1, all bits set, so a C++ true arriving as 1 has to be changed.
      result->value = value ? -1 : 0;
      break;
    case ArgType::kVoid:
      result->value = 0;
      break;
    default:
      result->value = static_cast<std::int16_t>(value);
  }
}

}  // namespace

std::span<const Member> DispatchMembers() { return kDispatch; }
std::span<const Member> EventMembers() { return kEvents; }

std::uint16_t VarTypeOf(ArgType type) {
  switch (type) {
    case ArgType::kInteger:
      return TQX_VT_I2;
    case ArgType::kBoolean:
      return TQX_VT_BOOL;
    case ArgType::kMsrCountry:
      return TQX_VT_I4;
    case ArgType::kVoid:
      break;
  }
  return TQX_VT_EMPTY;
}

tqx_result InvokeMember(CTQ780XCtrl& control, std::int32_t dispid, std::uint16_t flags,
                        const tqx_variant* args, std::uint32_t argCount, tqx_variant* result,
                        std::uint32_t* argErr) {
  // Clears the result before any check, so a failed call leaves an empty variant and no stale
  // value.
  SetResult(result, ArgType::kVoid, 0);
  const Member* m = Find(dispid);
  if (!m) return TQX_DISP_E_MEMBERNOTFOUND;
  if (argCount > 0 && !args) return TQX_E_POINTER;
  // A put must carry exactly its own flag. A get and a method call may be combined, as some script
  // hosts do; then both flags below are true and the member's kind decides.
  const bool put = flags == TQX_DISPATCH_PROPERTYPUT;
  const bool get = (flags & ~TQX_DISPATCH_METHOD) == TQX_DISPATCH_PROPERTYGET;
  const bool method = (flags & ~TQX_DISPATCH_PROPERTYGET) == TQX_DISPATCH_METHOD;

  // Three slots fit the longest parameter list, that of SendCodePack. A row with more parameters
  // needs a larger array.
  int converted[3] = {0, 0, 0};
  // Arguments are matched in declared order, args[0] being the first parameter, unlike the
  // reversed order of COM's DISPPARAMS. Conversion stops at the first bad one and reports its
  // index: with a bad second argument to Copy, argErr becomes 1.
  auto convertAll = [&](const Param* params, std::uint32_t count) {
    for (std::uint32_t i = 0; i < count; ++i) {
      const tqx_result r = Convert(args[i], params[i].type, &converted[i]);
      if (TQX_FAILED(r)) {
        if (argErr) *argErr = i;
        return r;
      }
    }
    return TQX_S_OK;
  };

  if (m->kind == TQX_MEMBER_PROPERTY) {
    if (put) {
      if (!m->put) return TQX_DISP_E_MEMBERNOTFOUND;
      if (argCount != 1) return TQX_DISP_E_BADPARAMCOUNT;
      // The new value is treated as a one-entry parameter list, so a put follows the same
      // conversion rules and error reporting as a method argument.
      const Param value{"value", m->type};
      if (const tqx_result r = convertAll(&value, 1); TQX_FAILED(r)) return r;
      // A setting the keyboard did not take fails the put; the property keeps the value.
      return m->put(control, converted[0]) ? TQX_S_OK : TQX_E_FAIL;
    }
    if (!get) return TQX_DISP_E_MEMBERNOTFOUND;
    if (argCount != 0) return TQX_DISP_E_BADPARAMCOUNT;
    if (!m->get) return TQX_CTL_E_GETNOTSUPPORTED;
    SetResult(result, m->type, m->get(control));
    return TQX_S_OK;
  }
  if (!method) return TQX_DISP_E_MEMBERNOTFOUND;
  // No parameter is optional. This check also keeps convertAll within the row's parameters and the
  // array above.
  if (argCount != static_cast<std::uint32_t>(m->paramCount)) return TQX_DISP_E_BADPARAMCOUNT;
  // All arguments are converted before the call, so a bad last one leaves the control untouched.
  if (const tqx_result r = convertAll(m->params.data(), argCount); TQX_FAILED(r)) return r;
  const int value = m->call(control, converted);
  // A method that answers false still counts as a completed call: the host gets TQX_S_OK and has
  // to read the failure from the result's value.
  SetResult(result, m->type, value);
  return TQX_S_OK;
}

tqx_result MemberIdOfName(const char* name, std::int32_t* dispid) {
  if (!name || !dispid) return TQX_E_POINTER;
  for (const Member& m : kDispatch) {
    // Case is ignored, so "addkeycode" finds AddKeyCode. When no name matches, dispid is left as
    // it was.
    if (strcasecmp(m.name, name) == 0) {
      *dispid = m.dispid;
      return TQX_S_OK;
    }
  }
  return TQX_DISP_E_UNKNOWNNAME;
}

}  // namespace tq780::control
