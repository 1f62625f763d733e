// The dispatch map: every member of the dispatch and event interfaces with its DISPID,
// kind and types, and the call of the control that carries it out. The type library is
// built from the same table.
#pragma once

#include <array>
#include <cstdint>
#include <span>

#include "control/automation.h"
#include "control/tq780x_ctrl.h"

namespace tq780::control {

enum class ArgType : std::uint8_t { kVoid, kInteger, kBoolean, kMsrCountry };

struct Param {
  const char* name;
  ArgType type;
};

struct Member {
  int dispid;
  const char* name;
  int kind;      // TQX_MEMBER_*
  ArgType type;  // property type or method result
  int paramCount;
  std::array<Param, 3> params;
  // Properties: null `get` cannot be read, null `put` cannot be written. Values travel
  // as int: an Integer as its 16-bit value, a Boolean as 0 or 1.
  int (*get)(CTQ780XCtrl&);
  bool (*put)(CTQ780XCtrl&, int);  // false: the keyboard did not take it
  // Methods: the arguments already converted; the result (ignored for kVoid).
  int (*call)(CTQ780XCtrl&, const int* args);
};

std::span<const Member> DispatchMembers();
std::span<const Member> EventMembers();

// One call by DISPID with automation's flags, argument conversion and error results.
tqx_result InvokeMember(CTQ780XCtrl& control, std::int32_t dispid, std::uint16_t flags,
                        const tqx_variant* args, std::uint32_t argCount, tqx_variant* result,
                        std::uint32_t* argErr);

// The DISPID of a dispatch member, by name without regard to case.
tqx_result MemberIdOfName(const char* name, std::int32_t* dispid);

// The vt a value of `type` travels as.
std::uint16_t VarTypeOf(ArgType type);

}  // namespace tq780::control
