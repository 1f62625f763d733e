#include "tool/control_host.h"

#include <QCoreApplication>
#include <QDebug>
#include <QDir>
#include <QFileInfo>
#include <QLibrary>
#include <initializer_list>

#include "control/automation.h"
#include "control/host.h"
#include "tool/control_entry.h"

namespace tq780::tool {

// Owns one reference to the control and one to its connection point. The destructor copes with an
// object that is only partly filled, so Create can return at any step and what it had obtained is
// released.
struct ControlHost::Instance {
  tqx_object* control = nullptr;
  tqx_object* events = nullptr;  // the connection point of the event interface
  uint32_t cookie = 0;

  ~Instance() {
    if (events) {
      // Disconnecting needs the connection point, so it comes before the release. A cookie of 0
      // means that Advise was never completed.
      if (cookie) events->vtbl->Unadvise(events, cookie);
      tqx_release(events);
    }
    if (control) tqx_release(control);
  }

  tqx_variant Invoke(int32_t dispid, uint16_t flags, std::initializer_list<tqx_variant> args,
                     tqx_result* outcome = nullptr) {
    // Zeroed first, so a call that fails without writing a result reads as 0 or false. Get and
    // Method rely on this, as they do not look at the outcome.
    tqx_variant result{};
    const tqx_result r = control->vtbl->Invoke(
        control, dispid, flags, args.begin(), static_cast<uint32_t>(args.size()), &result, nullptr);
    if (outcome) *outcome = r;
    return result;
  }
  // False when the control refused the value (a setting the keyboard did not take).
  bool Put(int32_t dispid, tqx_variant value) {
    tqx_result r = TQX_S_OK;
    Invoke(dispid, TQX_DISPATCH_PROPERTYPUT, {value}, &r);
    return TQX_SUCCEEDED(r);
  }
  int Get(int32_t dispid) { return Invoke(dispid, TQX_DISPATCH_PROPERTYGET, {}).value; }
  tqx_variant Method(int32_t dispid, std::initializer_list<tqx_variant> args) {
    return Invoke(dispid, TQX_DISPATCH_METHOD, args);
  }
};

namespace {

QString Hex(tqx_result result) {
  // The cast keeps a negative result from printing with a minus sign: -2147467259 becomes
  // 0x80004005.
  return QStringLiteral("0x%1").arg(static_cast<uint32_t>(result), 8, 16, QLatin1Char('0'));
}

// The control's library that came with the tool: in the installed library folder, or in the
// build tree's ../lib; by its SONAME, which an install has without the development link.
QString BundledControlLibrary() {
  const QDir bin(QCoreApplication::applicationDirPath());
  const QString installed =
      bin.absoluteFilePath(QStringLiteral(TQ780_LIB_FROM_BIN "/" TQ780X_SONAME));
  // Only the installed path is tested. The build tree's path is returned whether or not a file is
  // there, so Create checks for itself.
  if (QFileInfo::exists(installed)) return installed;
  return bin.absoluteFilePath(QStringLiteral("../lib/" TQ780X_SONAME));
}

// The library the registry names for the control, "" when it names none.
QString RegisteredControlLibrary() {
  char path[4096];
  return TQX_SUCCEEDED(TQX_GetInprocServer(&TQX_CLSID_TQ780X, path, sizeof path))
             ? QString::fromLocal8Bit(path)
             : QString();
}

bool RegisterBundledControl(QString* error) {
  QLibrary library(BundledControlLibrary());
  using Register = tqx_result (*)();
  // resolve loads the library first, so errorString covers both a failed load and a missing
  // function. QLibrary does not unload when it goes out of scope.
  auto do_register = reinterpret_cast<Register>(library.resolve("DllRegisterServer"));
  if (!do_register) {
    *error = library.errorString();
    return false;
  }
  const tqx_result result = do_register();
  if (TQX_FAILED(result)) {
    *error = QStringLiteral("%1: DllRegisterServer %2")
                 .arg(QDir::toNativeSeparators(library.fileName()), Hex(result));
    return false;
  }
  return true;
}

void OnControlEvent(void* context, int32_t dispid, const tqx_variant* args, uint32_t count) {
  // The count is checked before args[0] is read; other events are dropped.
  if (dispid == TQX_DISPID_KEYCODEEVENT && count >= 1) {
    emit static_cast<ControlHost*>(context)->KeyCodeEvent(static_cast<int16_t>(args[0].value));
  }
}

}  // namespace

ControlHost::ControlHost(QObject* parent) : QObject(parent) {}

ControlHost::~ControlHost() {
  // The control is released first, because its library counts as in use while the object lives.
  // This also ends the event connection while the host still exists to receive events.
  instance_.reset();
  TQX_CoFreeUnusedLibraries();
}

bool ControlHost::created() const { return instance_ != nullptr; }

bool ControlHost::Create() {
  if (instance_) return true;
  // The tool runs the control it came with, not whatever another build or an older
  // installation registered: a registration of another file is replaced, and said so.
  const QFileInfo bundled(BundledControlLibrary());
  // Without a bundled file the registration is left alone, and the registered control is tried
  // below.
  if (bundled.exists()) {
    const QString registered = RegisteredControlLibrary();
    // Canonical paths follow symbolic links, so two names of one file count as equal. A missing
    // file gives an empty path, so a stale or absent registration differs too and is replaced.
    if (QFileInfo(registered).canonicalFilePath() != bundled.canonicalFilePath()) {
      if (!RegisterBundledControl(&error_)) return false;
      // A first registration is silent; only a replaced one is worth a warning.
      if (!registered.isEmpty()) {
        // A library that is gone (its package was purged) leaves a stale entry behind.
        const QString gone = QFileInfo::exists(registered)
                                 ? QString()
                                 : QStringLiteral(", which no longer exists (a stale entry)");
        qWarning().noquote() << QStringLiteral(
                                    "tq780pro: the registry named %1 for the keyboard control%2; "
                                    "registered %3, which came with this program")
                                    .arg(registered, gone, bundled.canonicalFilePath());
      }
    }
  }
  // Held locally until the events are connected, so a failed Create leaves created() false and can
  // be called again.
  auto made = std::make_unique<Instance>();
  tqx_result result = TQX_CoCreateInstance(&TQX_CLSID_TQ780X, &TQX_IID_IDispatch, &made->control);
  // Without a control of its own, the tool takes the registered one, registering its own
  // when there is none.
  if (result == TQX_REGDB_E_CLASSNOTREG || result == TQX_E_FAIL) {
    if (!RegisterBundledControl(&error_)) return false;
    result = TQX_CoCreateInstance(&TQX_CLSID_TQ780X, &TQX_IID_IDispatch, &made->control);
  }
  // Success without an object counts as a failure too. The pointer is cleared so that the
  // destructor of Instance does not release something that was never handed over.
  if (TQX_FAILED(result) || !made->control) {
    made->control = nullptr;
    error_ =
        QStringLiteral("class %1: %2").arg(QLatin1String(TQX_CLSID_TQ780X_STRING), Hex(result));
    // Why the library was not loaded: refused, stale or broken.
    if (const QString why = QString::fromLocal8Bit(TQX_LastHostProblem()); !why.isEmpty())
      error_ += QStringLiteral(": ") + why;
    return false;
  }

  // The container is needed only to find the connection point and is released at once. Each step
  // runs only if the one before succeeded, so a failure at any of the three reaches the same
  // message.
  tqx_object* container = nullptr;
  result = made->control->vtbl->QueryInterface(made->control, &TQX_IID_IConnectionPointContainer,
                                               &container);
  if (TQX_SUCCEEDED(result)) {
    result =
        container->vtbl->FindConnectionPoint(container, &TQX_DIID__DTQ780XEvents, &made->events);
    tqx_release(container);
  }
  if (TQX_SUCCEEDED(result)) {
    // The context must be a ControlHost pointer, since OnControlEvent casts it back to that type.
    const tqx_event_sink sink{&OnControlEvent, this};
    result = made->events->vtbl->Advise(made->events, &sink, &made->cookie);
  }
  if (TQX_FAILED(result)) {
    error_ = QStringLiteral("events of class %1: %2")
                 .arg(QLatin1String(TQX_CLSID_TQ780X_STRING), Hex(result));
    return false;
  }
  instance_ = std::move(made);
  error_.clear();
  return true;
}

QString ControlHost::LinkName(bool* real, QString* error) {
  if (!instance_) return QString();
  using GetLink = tqx_result (*)(char*, uint32_t, int32_t*);
  const auto get = ControlFunction<GetLink>("TQX_GetLink");
  char text[4096];
  int32_t is_real = 0;
  const tqx_result result = get ? get(text, sizeof text, &is_real) : TQX_E_NOTIMPL;
  if (result == TQX_E_FAIL) *error = QString::fromUtf8(text);
  if (TQX_FAILED(result)) return QString();
  *real = is_real != 0;
  return QString::fromUtf8(text);
}

int ControlHost::Key() { return instance_ ? instance_->Get(TQX_DISPID_KEY) : 0; }

void ControlHost::setKey(int key) {
  // The value is cut to 16 bits: 65537 would go out as 1.
  if (instance_) instance_->Put(TQX_DISPID_KEY, tqx_i2(static_cast<int16_t>(key)));
}

bool ControlHost::setDelayTime(int delay) {
  // False means either that there is no control or that it refused the value.
  return instance_ && instance_->Put(TQX_DISPID_DELAYTIME, tqx_i2(static_cast<int16_t>(delay)));
}

bool ControlHost::setBuzzer(bool on) {
  return instance_ && instance_->Put(TQX_DISPID_BUZZER, tqx_bool(on));
}

// Compared with 0 rather than 1, so any nonzero value counts as true.
bool ControlHost::CapKeyData() { return instance_ && instance_->Get(TQX_DISPID_CAPKEYDATA) != 0; }

void ControlHost::setCapKeyData(bool on) {
  if (instance_) instance_->Put(TQX_DISPID_CAPKEYDATA, tqx_bool(on));
}

bool ControlHost::Program(int key) {
  // A call that fails also gives false, through the zeroed result in Invoke.
  return instance_ &&
         instance_->Method(TQX_DISPID_PROGRAM, {tqx_i2(static_cast<int16_t>(key))}).value != 0;
}

void ControlHost::ResetKey(int key) {
  if (instance_) instance_->Method(TQX_DISPID_RESETKEY, {tqx_i2(static_cast<int16_t>(key))});
}

void ControlHost::RemoveAll() {
  if (instance_) instance_->Method(TQX_DISPID_REMOVEALL, {});
}

bool ControlHost::AddKeyCode(int code) {
  return instance_ &&
         instance_->Method(TQX_DISPID_ADDKEYCODE, {tqx_i2(static_cast<int16_t>(code))}).value != 0;
}

int ControlHost::GetKeyCode(int index) {
  return instance_
             ? instance_->Method(TQX_DISPID_GETKEYCODE, {tqx_i2(static_cast<int16_t>(index))}).value
             : 0;
}

int ControlHost::GetKeyCodeLen() {
  // Without a control the length is 0, so a loop over the codes does not run.
  return instance_ ? instance_->Method(TQX_DISPID_GETKEYCODELEN, {}).value : 0;
}

void ControlHost::MouseEnable(bool on) {
  if (instance_) instance_->Method(TQX_DISPID_MOUSEENABLE, {tqx_bool(on)});
}

}  // namespace tq780::tool
