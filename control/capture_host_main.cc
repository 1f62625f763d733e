// A small host window for trying capture with real keystrokes: a line edit and one control,
// driven by commands on standard input, one per line, each answered by one line:
//   create | capture on | capture off | destroy   -> "ok" or "error <code>"
//   report   -> "capkeydata=<0|1> events=<what the control fired> stored=<key 1> text=<line edit>"
//   focus    -> "focus=<0|1>" (the line edit has the keyboard focus)
//   clear    -> empties the event list, the line edit and key 1
//   quit
// The first line it writes is "ready <window id>".
#include <unistd.h>

#include <QApplication>
#include <QLineEdit>
#include <QSocketNotifier>
#include <QVBoxLayout>
#include <QWidget>
#include <cstdio>
#include <iostream>
#include <string>

#include "control/automation.h"

namespace {

class Host {
 public:
  Host() {
    window_.setWindowTitle("capture host");
    auto* layout = new QVBoxLayout(&window_);
    edit_ = new QLineEdit(&window_);
    layout->addWidget(edit_);
    window_.resize(320, 60);
    window_.show();
    edit_->setFocus();
  }
  ~Host() { Destroy(); }

  std::string Run(const std::string& command) {
    if (command == "create") return Result(Create());
    if (command == "capture on") return Result(SetCapture(true));
    if (command == "capture off") return Result(SetCapture(false));
    if (command == "destroy") return Result(Destroy());
    if (command == "report") return Report();
    if (command == "focus") {
      const bool focused = window_.isActiveWindow() && QApplication::focusWidget() == edit_;
      return focused ? "focus=1" : "focus=0";
    }
    if (command == "clear") {
      events_.clear();
      edit_->clear();
      if (control_) {
        tqx_variant key = tqx_i2(1);
        tqx_invoke(control_, TQX_DISPID_RESETKEY, TQX_DISPATCH_METHOD, &key, 1, nullptr);
      }
      return "ok";
    }
    return "error unknown command";
  }

  unsigned long long WindowId() { return window_.winId(); }

 private:
  static std::string Result(tqx_result r) {
    if (TQX_SUCCEEDED(r)) return "ok";
    char text[32];
    std::snprintf(text, sizeof text, "error %08X", static_cast<unsigned>(r));
    return text;
  }

  tqx_result Create() {
    if (control_) return TQX_E_UNEXPECTED;
    tqx_object* factory = nullptr;
    tqx_result r = DllGetClassObject(&TQX_CLSID_TQ780X, &TQX_IID_IClassFactory, &factory);
    if (TQX_FAILED(r)) return r;
    r = factory->vtbl->CreateInstance(factory, nullptr, &TQX_IID_IDispatch, &control_);
    tqx_release(factory);
    if (TQX_FAILED(r)) return r;
    r = control_->vtbl->FindConnectionPoint(control_, &TQX_DIID__DTQ780XEvents, &point_);
    if (TQX_FAILED(r)) return r;
    const tqx_event_sink sink{&Host::OnEvent, this};
    return point_->vtbl->Advise(point_, &sink, &cookie_);
  }

  tqx_result SetCapture(bool on) {
    if (!control_) return TQX_E_UNEXPECTED;
    tqx_variant value = tqx_bool(on);
    return tqx_invoke(control_, TQX_DISPID_CAPKEYDATA, TQX_DISPATCH_PROPERTYPUT, &value, 1,
                      nullptr);
  }

  tqx_result Destroy() {
    if (point_) {
      point_->vtbl->Unadvise(point_, cookie_);
      tqx_release(point_);
      point_ = nullptr;
    }
    if (control_) {
      tqx_release(control_);
      control_ = nullptr;
    }
    return TQX_S_OK;
  }

  std::string Report() {
    std::string stored;
    tqx_variant capture{};
    if (control_) {
      tqx_invoke(control_, TQX_DISPID_CAPKEYDATA, TQX_DISPATCH_PROPERTYGET, nullptr, 0, &capture);
      tqx_variant key = tqx_i2(1);
      tqx_invoke(control_, TQX_DISPID_KEY, TQX_DISPATCH_PROPERTYPUT, &key, 1, nullptr);
      tqx_variant count{};
      tqx_invoke(control_, TQX_DISPID_GETKEYCODELEN, TQX_DISPATCH_METHOD, nullptr, 0, &count);
      for (int i = 0; i < count.value; ++i) {
        tqx_variant index = tqx_i2(static_cast<int16_t>(i)), code{};
        tqx_invoke(control_, TQX_DISPID_GETKEYCODE, TQX_DISPATCH_METHOD, &index, 1, &code);
        Append(stored, Hex(code.value));
      }
    }
    return "capkeydata=" + std::to_string(capture.value != 0) + " events=" + events_ +
           " stored=" + stored + " text=" + edit_->text().toStdString();
  }

  static void OnEvent(void* context, int32_t dispid, const tqx_variant* args, uint32_t count) {
    auto* host = static_cast<Host*>(context);
    if (count != 1) return;
    if (dispid == TQX_DISPID_KEYCODEEVENT) Append(host->events_, Hex(args[0].value));
    if (dispid == TQX_DISPID_ONVIRTUALKEY) {
      Append(host->events_, "vk" + std::to_string(args[0].value));
    }
  }

  static std::string Hex(int value) {
    char text[8];
    std::snprintf(text, sizeof text, "%02X", value & 0xFFFF);
    return text;
  }
  static void Append(std::string& list, const std::string& item) {
    list += (list.empty() ? "" : ",") + item;
  }

  QWidget window_;
  QLineEdit* edit_ = nullptr;
  tqx_object* control_ = nullptr;
  tqx_object* point_ = nullptr;
  uint32_t cookie_ = 0;
  std::string events_;
};

}  // namespace

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  Host host;
  std::cout << "ready " << host.WindowId() << std::endl;

  // Commands are read straight from the descriptor, so that none waits in a stream's buffer
  // while the notifier has nothing new to report.
  std::string pending;
  QSocketNotifier input(0, QSocketNotifier::Read);
  QObject::connect(&input, &QSocketNotifier::activated, [&] {
    char buffer[256];
    const ssize_t n = ::read(0, buffer, sizeof buffer);
    if (n <= 0) {
      input.setEnabled(false);
      QApplication::quit();
      return;
    }
    pending.append(buffer, static_cast<size_t>(n));
    for (size_t end; (end = pending.find('\n')) != std::string::npos;) {
      const std::string command = pending.substr(0, end);
      pending.erase(0, end + 1);
      if (command == "quit") {
        input.setEnabled(false);
        QApplication::quit();
        return;
      }
      std::cout << host.Run(command) << std::endl;
    }
  });
  return app.exec();
}
