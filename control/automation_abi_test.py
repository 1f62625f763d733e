#!/usr/bin/python3
"""The control from outside C++: Python loads libtq780x.so through ctypes, registers it,
creates the control by class identifier through the registry, and calls it by DISPID.

Usage: automation_abi_test.py LIBTQ780X"""

import ctypes as C
import json
import os
import re
import shutil
import subprocess
import sys
import tempfile
import unittest

LIBRARY = None

S_OK, S_FALSE = 0, 1
E_FAIL = 0x80004005
CTL_E_GETNOTSUPPORTED = 0x800A018A
METHOD, PROPERTYGET, PROPERTYPUT = 1, 2, 4
VT_EMPTY, VT_I2, VT_I4, VT_BOOL = 0, 2, 3, 11
DISPID_KEY, DISPID_MSRCOUNTRY, DISPID_PROGRAM = 1, 6, 7
DISPID_ADDKEYCODE, DISPID_GETKEYCODE, DISPID_GETKEYCODELEN = 11, 12, 13
KEYCODEEVENT = 1
CONTROL_CLSID = "{AF118526-3ABC-11D3-B4E7-0080C86EBE10}"


class Guid(C.Structure):
    _fields_ = [("data1", C.c_uint32), ("data2", C.c_uint16), ("data3", C.c_uint16),
                ("data4", C.c_uint8 * 8)]


class Variant(C.Structure):
    _fields_ = [("vt", C.c_uint16), ("reserved", C.c_uint16), ("value", C.c_int32)]


EventFn = C.CFUNCTYPE(None, C.c_void_p, C.c_int32, C.POINTER(Variant), C.c_uint32)


class Sink(C.Structure):
    _fields_ = [("invoke", EventFn), ("context", C.c_void_p)]


class Object(C.Structure):
    pass


P = C.POINTER(Object)
PP = C.POINTER(P)
R = C.c_int32
# The table of functions, in the header's order.
VTBL = [
    ("QueryInterface", R, [C.POINTER(Guid), PP]),
    ("AddRef", C.c_uint32, []),
    ("Release", C.c_uint32, []),
    ("CreateInstance", R, [P, C.POINTER(Guid), PP]),
    ("LockServer", R, [C.c_int32]),
    ("GetIDsOfNames", R, [C.c_char_p, C.POINTER(C.c_int32)]),
    ("Invoke", R, [C.c_int32, C.c_uint16, C.POINTER(Variant), C.c_uint32, C.POINTER(Variant),
                   C.POINTER(C.c_uint32)]),
    ("FindConnectionPoint", R, [C.POINTER(Guid), PP]),
    ("Advise", R, [C.POINTER(Sink), C.POINTER(C.c_uint32)]),
    ("Unadvise", R, [C.c_uint32]),
]


class Vtbl(C.Structure):
    _fields_ = [(name, C.CFUNCTYPE(res, P, *args)) for name, res, args in VTBL]


Object._fields_ = [("vtbl", C.POINTER(Vtbl))]


def call(obj, name, *args):
    return getattr(obj.contents.vtbl.contents, name)(obj, *args)


def unsigned(result):
    return result & 0xFFFFFFFF


class ControlFromPython(unittest.TestCase):
    def setUp(self):
        self.folder = tempfile.TemporaryDirectory()
        os.environ["TQ780_REGISTRY"] = os.path.join(self.folder.name, "registry.json")
        os.environ["TQ780_SIM_STATE"] = ""  # the simulated keyboard in memory only
        self.lib = C.CDLL(LIBRARY)
        self.lib.DllGetClassObject.argtypes = [C.POINTER(Guid), C.POINTER(Guid), PP]
        self.lib.DllGetClassObject.restype = R
        for name in ("DllRegisterServer", "DllUnregisterServer", "DllCanUnloadNow"):
            getattr(self.lib, name).restype = R

    def tearDown(self):
        self.folder.cleanup()

    def create_through_registry(self):
        self.assertEqual(self.lib.DllRegisterServer(), S_OK)
        with open(os.environ["TQ780_REGISTRY"]) as f:
            path = json.load(f)["CLSID"][CONTROL_CLSID]["InprocServer32"]
        self.assertTrue(os.path.samefile(path, LIBRARY))
        module = C.CDLL(path)
        module.DllGetClassObject.argtypes = [C.POINTER(Guid), C.POINTER(Guid), PP]
        module.DllGetClassObject.restype = R
        clsid = Guid.in_dll(module, "TQX_CLSID_TQ780X")
        factory = P()
        self.assertEqual(module.DllGetClassObject(
            C.byref(clsid), C.byref(Guid.in_dll(module, "TQX_IID_IClassFactory")),
            C.byref(factory)), S_OK)
        control = P()
        self.assertEqual(call(factory, "CreateInstance", None,
                              C.byref(Guid.in_dll(module, "TQX_IID_IDispatch")),
                              C.byref(control)), S_OK)
        call(factory, "Release")
        return module, control

    def invoke(self, control, dispid, flags, *args):
        argv = (Variant * max(1, len(args)))(*args)
        result = Variant()
        hr = call(control, "Invoke", dispid, flags, argv, len(args), C.byref(result), None)
        return hr, result

    def test_key_codes_round_trip_and_fire_events(self):
        module, control = self.create_through_registry()
        events = []

        def on_event(context, dispid, args, count):
            events.append((dispid, [args[i].value for i in range(count)],
                           [args[i].vt for i in range(count)]))

        callback = EventFn(on_event)
        sink = Sink(callback, None)
        point = P()
        self.assertEqual(call(control, "FindConnectionPoint",
                              C.byref(Guid.in_dll(module, "TQX_DIID__DTQ780XEvents")),
                              C.byref(point)), S_OK)
        cookie = C.c_uint32()
        self.assertEqual(call(point, "Advise", C.byref(sink), C.byref(cookie)), S_OK)

        hr, _ = self.invoke(control, DISPID_KEY, PROPERTYPUT, Variant(VT_I2, 0, 7))
        self.assertEqual(hr, S_OK)
        hr, key = self.invoke(control, DISPID_KEY, PROPERTYGET)
        self.assertEqual((hr, key.vt, key.value), (S_OK, VT_I2, 7))
        for code in (0x1C, 0xF0, 0x1C, 0x1E0):
            hr, stored = self.invoke(control, DISPID_ADDKEYCODE, METHOD, Variant(VT_I2, 0, code))
            self.assertEqual((hr, stored.vt, stored.value), (S_OK, VT_BOOL, -1))
        self.assertEqual(events, [(KEYCODEEVENT, [c], [VT_I2]) for c in (0x1C, 0xF0, 0x1C, 0x1E0)])

        hr, length = self.invoke(control, DISPID_GETKEYCODELEN, METHOD)
        self.assertEqual((hr, length.value), (S_OK, 4))
        codes = [self.invoke(control, DISPID_GETKEYCODE, METHOD, Variant(VT_I2, 0, i))[1].value
                 for i in range(length.value)]
        self.assertEqual(codes, [0x1C, 0xF0, 0x1C, 0x1E0])

        hr, _ = self.invoke(control, DISPID_MSRCOUNTRY, PROPERTYGET)
        self.assertEqual(unsigned(hr), CTL_E_GETNOTSUPPORTED)
        self.assertEqual(unsigned(hr) & 0xFFFF, 394)
        hr, ok = self.invoke(control, DISPID_PROGRAM, METHOD, Variant(VT_I2, 0, 7))
        self.assertEqual((hr, ok.value), (S_OK, -1))

        self.assertEqual(call(point, "Unadvise", cookie), S_OK)
        call(point, "Release")
        self.assertEqual(self.lib.DllCanUnloadNow(), S_FALSE)
        self.assertEqual(call(control, "Release"), 0)
        self.assertEqual(self.lib.DllCanUnloadNow(), S_OK)
        self.assertEqual(self.lib.DllUnregisterServer(), S_OK)
        with open(os.environ["TQ780_REGISTRY"]) as f:
            self.assertEqual(json.load(f), {})

    def test_a_host_holds_the_keyboard_and_reads_its_last_answer(self):
        module, control = self.create_through_registry()
        module.TQX_Hold.argtypes = [C.c_char_p, C.c_uint32]
        module.TQX_Hold.restype = R
        module.TQX_Unhold.restype = None
        module.TQX_LastReply.restype = C.c_int32
        why = C.create_string_buffer(128)
        self.assertEqual(module.TQX_Hold(why, len(why)), S_OK, why.value)
        self.assertEqual(unsigned(module.TQX_Hold(why, len(why))), E_FAIL)
        self.assertEqual(why.value, b"the keyboard is already held")
        hr, ok = self.invoke(control, DISPID_PROGRAM, METHOD, Variant(VT_I2, 0, 7))
        self.assertEqual((hr, ok.value), (S_OK, -1))
        self.assertEqual(module.TQX_LastReply(), 0xFA)
        module.TQX_Unhold()
        self.assertEqual(module.TQX_Hold(None, 0), S_OK)  # free again
        module.TQX_Unhold()
        self.assertEqual(call(control, "Release"), 0)

    def test_type_library_is_readable(self):
        class Param(C.Structure):
            _fields_ = [("name", C.c_char_p), ("vt", C.c_uint16), ("typeName", C.c_char_p)]

        class Member(C.Structure):
            _fields_ = [("dispid", C.c_int32), ("name", C.c_char_p), ("kind", C.c_uint16),
                        ("access", C.c_uint16), ("vt", C.c_uint16), ("typeName", C.c_char_p),
                        ("paramCount", C.c_uint32), ("params", C.POINTER(Param)),
                        ("helpString", C.c_char_p)]

        class Interface(C.Structure):
            _fields_ = [("name", C.c_char_p), ("iid", Guid), ("helpString", C.c_char_p),
                        ("memberCount", C.c_uint32), ("members", C.POINTER(Member))]

        class Lib(C.Structure):
            _fields_ = [("name", C.c_char_p), ("libid", Guid), ("majorVersion", C.c_uint16),
                        ("minorVersion", C.c_uint16), ("lcid", C.c_uint32),
                        ("helpString", C.c_char_p), ("helpFile", C.c_char_p),
                        ("dispatch", Interface), ("events", Interface)]

        self.lib.TQX_GetTypeLib.restype = C.POINTER(Lib)
        lib = self.lib.TQX_GetTypeLib().contents
        self.assertEqual(lib.name, b"TQ780XLib")
        self.assertEqual((lib.majorVersion, lib.minorVersion, lib.lcid), (1, 0, 0x409))
        members = {lib.dispatch.members[i].dispid: lib.dispatch.members[i]
                   for i in range(lib.dispatch.memberCount)}
        self.assertEqual(sorted(members), [-552] + list(range(1, 18)))
        copy = members[10]
        self.assertEqual(copy.name, b"Copy")
        self.assertEqual([copy.params[i].name for i in range(copy.paramCount)],
                         [b"SourKey", b"DestKey"])
        self.assertEqual(lib.events.name, b"_DTQ780XEvents")


    def test_the_control_does_not_load_without_its_port_driver(self):
        folder = os.path.join(self.folder.name, "lib")
        os.mkdir(folder)
        copy = shutil.copy(LIBRARY, folder)
        load = [sys.executable, "-c", "import ctypes, sys; ctypes.CDLL(sys.argv[1])", copy]
        env = dict(os.environ)
        env.pop("LD_LIBRARY_PATH", None)
        alone = subprocess.run(load, env=env, capture_output=True, text=True)
        self.assertNotEqual(alone.returncode, 0)
        needed = re.search(r"liblnkdrv\.so[.0-9]*", alone.stderr)
        self.assertIsNotNone(needed, alone.stderr)
        # The driver under the name the control asks for (its SONAME).
        shutil.copy(os.path.join(os.path.dirname(LIBRARY), "liblnkdrv.so"),
                    os.path.join(folder, needed.group(0)))
        self.assertEqual(subprocess.run(load, env=env).returncode, 0)


if __name__ == "__main__":
    LIBRARY = os.path.abspath(sys.argv.pop(1))
    unittest.main()
