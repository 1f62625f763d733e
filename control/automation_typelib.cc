// The type library as data, built once from the dispatch map, and the string resources.
#include <vector>

#include "control/automation_dispatch.h"

namespace tq780::control {
namespace {

const char* TypeName(ArgType type) {
  switch (type) {
    case ArgType::kInteger:
      return "short";
    case ArgType::kBoolean:
      return "VARIANT_BOOL";
    case ArgType::kMsrCountry:
      return "MSR_COUNTRY";
    case ArgType::kVoid:
      break;
  }
  return "void";
}

const tqx_type_enum_value kCountries[] = {
    {"MSR_US", MSR_US, "USA"},     {"MSR_UK", MSR_UK, "ENGLAND"}, {"MSR_IT", MSR_IT, "ITALY"},
    {"MSR_SP", MSR_SP, "SPANISH"}, {"MSR_GR", MSR_GR, "GERMAN"},  {"MSR_FR", MSR_FR, "FRENCH"},
};

// Members of one interface with the storage their parameter lists point into.
struct InterfaceData {
  std::vector<tqx_type_member> members;
  std::vector<std::vector<tqx_type_param>> params;

  explicit InterfaceData(std::span<const Member> table) {
    params.reserve(table.size());
    for (const Member& m : table) {
      std::vector<tqx_type_param>& p = params.emplace_back();
      for (int i = 0; i < m.paramCount; ++i) {
        const Param& q = m.params[static_cast<std::size_t>(i)];
        p.push_back({q.name, VarTypeOf(q.type), TypeName(q.type)});
      }
      std::uint16_t access = 0;
      if (m.kind == TQX_MEMBER_PROPERTY) {
        access = static_cast<std::uint16_t>((m.get ? TQX_ACCESS_READ : 0) |
                                            (m.put ? TQX_ACCESS_WRITE : 0));
      }
      members.push_back({m.dispid, m.name, static_cast<std::uint16_t>(m.kind), access,
                         VarTypeOf(m.type), TypeName(m.type), static_cast<std::uint32_t>(p.size()),
                         p.empty() ? nullptr : p.data(), nullptr});
    }
  }
};

tqx_typelib BuildTypeLib() {
  static const InterfaceData dispatch(DispatchMembers());
  static const InterfaceData events(EventMembers());
  tqx_typelib lib{};
  lib.name = "TQ780XLib";
  lib.libid = TQX_LIBID_TQ780XLib;
  lib.majorVersion = 1;
  lib.minorVersion = 0;
  lib.lcid = 0x0409;
  lib.helpString = "TQ780X ActiveX Control module";
  lib.helpFile = "TQ780X.hlp";
  lib.dispatch = {"_DTQ780X", TQX_DIID__DTQ780X, "Dispatch interface for TQ780X Control",
                  static_cast<std::uint32_t>(dispatch.members.size()), dispatch.members.data()};
  lib.events = {"_DTQ780XEvents", TQX_DIID__DTQ780XEvents, "Event interface for TQ780X Control",
                static_cast<std::uint32_t>(events.members.size()), events.members.data()};
  lib.coclass = {"TQ780X",          TQX_CLSID_TQ780X,  "TQ780X Control",
                 TQX_PROGID_TQ780X, TQX_DIID__DTQ780X, TQX_DIID__DTQ780XEvents};
  lib.msrCountry = {"MSR_COUNTRY", static_cast<std::uint32_t>(std::size(kCountries)), kCountries};
  return lib;
}

}  // namespace
}  // namespace tq780::control

extern "C" {

const tqx_typelib* TQX_GetTypeLib(void) {
  static const tqx_typelib lib = tq780::control::BuildTypeLib();
  return &lib;
}

const char* TQX_LoadString(uint32_t id) {
  switch (id) {
    case 1:
      return "TQ780X Control";
    case 2:
      return "TQ780X Property Page";
    case 200:
      return "General";
    default:
      return nullptr;
  }
}

}  // extern "C"
