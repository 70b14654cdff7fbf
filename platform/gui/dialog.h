#pragma once
// A dialog built from a template: modal (`runModal` returns the end code) or modeless (`create`),
// with its controls found by id, command handlers by control id, initialisation, OK and Cancel as
// hooks, and member binding through `doDataExchange`. Commands also arrive as kCommandMessage,
// so a message map may take them.
#include <QPointer>

#include <functional>
#include <map>

#include "platform/gui/controlset.h"
#include "platform/gui/dataexchange.h"
#include "platform/gui/dialogtemplate.h"
#include "platform/gui/dialogunits.h"
#include "platform/gui/modalrun.h"
#include "platform/gui/window.h"

namespace platform {

class Dialog : public Window {
  Q_OBJECT

 public:
  explicit Dialog(DialogTemplate dialogTemplate, QWidget* parent = nullptr);
  ~Dialog() override;

  const DialogTemplate& dialogTemplate() const { return template_; }
  const DialogUnits& units() const { return units_; }
  QFont dialogFont() const { return font_; }

  // Builds the window, runs `onInitDialog`, shows it and waits until it ends. In test mode the
  // queued dialog answer fills in controls and presses its button instead of waiting.
  int runModal();
  // Builds the window, runs `onInitDialog` and shows it; the caller goes on.
  bool create();
  // Ends the dialog with `code` (a modal run returns it; a modeless dialog is destroyed).
  void endDialog(int code);
  bool ended() const { return modal_.ended(); }
  int endCode() const { return modal_.code(); }
  bool isModal() const { return modal_.modal(); }

  DialogItem item(int id) const { return controls_.item(id); }
  bool hasItem(int id) const { return controls_.has(id); }
  std::vector<int> itemIds() const { return controls_.ids(); }
  void setDefaultButton(int id) { controls_.setDefaultButton(id); }
  int defaultButton() const { return controls_.defaultButton(); }

  // A handler for what control `id` tells (a click unless said otherwise).
  void addCommand(int id, std::function<void()> handler, Notify code = Notify::Clicked);
  // As if control `id` had told `code` (a test's or a program's button press).
  void command(int id, Notify code = Notify::Clicked);

  // Fills the controls from the members (false) or reads the members back (true). A failed read
  // tells the user what the control needs, puts the focus there and returns false.
  bool updateData(bool save);

  // Moves the dialog so that it is centred on `over` (or the screen when null), keeping its size.
  void centreOver(QWidget* over);

 protected:
  virtual bool onInitDialog();
  virtual void onOK();
  virtual void onCancel();
  // The window's close box (or the system close command); Cancel unless overridden.
  virtual void onCloseBox() { command(kIdCancel); }
  virtual void doDataExchange(DataExchange& dx) { (void)dx; }
  // Commands without a handler of their own; true when handled.
  virtual bool onCommand(int id, Notify code) {
    (void)id, (void)code;
    return false;
  }

  LResult defaultHandler(unsigned msg, WParam w, LParam l) override;
  void closeEvent(QCloseEvent* e) override;
  void keyPressEvent(QKeyEvent* e) override;

  // Builds (again) the widgets of the template; a page or a subclass may add more afterwards.
  void buildControls();
  ControlSet& controlSet() { return controls_; }

 private:
  void runCommand(int id, Notify code);

  DialogTemplate template_;
  QFont font_;
  DialogUnits units_;
  ControlSet controls_;
  std::map<std::pair<int, Notify>, std::function<void()>> commands_;
  ModalRun modal_;
};

}  // namespace platform
