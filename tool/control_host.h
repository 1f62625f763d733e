// The window's one way to the keyboard control: creates it by class identifier, calls its
// members by dispatch identifier and turns its KeyCodeEvent into a signal. Nothing else
// in the tool knows the automation interface.
#pragma once

#include <QObject>
#include <QString>
#include <memory>

namespace tq780::tool {

class ControlHost : public QObject {
  Q_OBJECT

 public:
  explicit ControlHost(QObject* parent = nullptr);
  ~ControlHost() override;

  // Creates the control, registering it first when it is not registered yet. False, with
  // error(), when there is no control; every member below then does nothing.
  bool Create();
  bool created() const;
  QString error() const { return error_; }

  int Key();
  void setKey(int key);
  // Sent to the keyboard at once; false when it did not take the setting (or there is no
  // control).
  bool setDelayTime(int delay);
  bool setBuzzer(bool on);
  bool CapKeyData();
  void setCapKeyData(bool on);
  bool Program(int key);
  void ResetKey(int key);
  void RemoveAll();
  bool AddKeyCode(int code);
  int GetKeyCode(int index);
  int GetKeyCodeLen();
  void MouseEnable(bool on);
  // The keyboard link the control reaches, for the caption ("simulated keyboard", "serio0"),
  // and whether it is a real keyboard's port. Empty when there is no control, when it cannot
  // tell (another build's), or when no link can be chosen: then with the reason in `error`.
  QString LinkName(bool* real, QString* error);

 signals:
  void KeyCodeEvent(int code);

 private:
  struct Instance;
  std::unique_ptr<Instance> instance_;
  QString error_;
};

}  // namespace tq780::tool
