#pragma once
// The control's dialogs are forms laid out in pixels (not in dialog units): a `FormDialog` has a
// fixed client size and builds its controls at pixel rectangles each time it runs, on the form
// itself or on one of its notebook pages. Everything else (commands by control id, modal runs that
// a test answers, Escape as Cancel) is the platform dialog's.
#include <QPointer>
#include <QRect>
#include <QString>

#include <functional>
#include <vector>

#include "platform/gui/dialog.h"

namespace mapcontrol {

class FormDialog : public platform::Dialog {
 public:
  FormDialog(const QString& caption, int width, int height, QWidget* parent = nullptr,
             uint32_t style = platform::kDialogNone);
  ~FormDialog() override;

  // The notebook page widgets, in order (empty before the form is built).
  QWidget* page(int index) const;
  int pageCount() const { return int(pages_.size()); }

 protected:
  // Builds the controls; called each time the dialog is made (its controls are new each time).
  virtual void buildForm() = 0;
  // Fills the controls from the settings, once, when the dialog is shown.
  virtual void fillForm() {}
  bool onInitDialog() override;

  // One control at a pixel rectangle of `parent` (the form when null).
  platform::DialogItem add(int id, platform::ControlKind kind, const QString& text, const QRect& px,
                           uint32_t style = platform::kStyleNone, QWidget* parent = nullptr);
  // A notebook page: a plain area of the form that shows one page's controls.
  QWidget* addPage(const QRect& px);
  void showPage(int index);
  // Selects tab `index` of the tab control `tabsId` without its change notice, and shows that page.
  void turnToPage(int tabsId, int index);
  // Runs `handler` when Return or Enter is pressed in `widget` (the key goes no further).
  void onReturnKey(QWidget* widget, std::function<void()> handler);
  // Runs `handler` when `widget` loses the keyboard focus.
  void onFocusOut(QWidget* widget, std::function<void()> handler);

 private:
  std::vector<QPointer<QWidget>> pages_;
};

}  // namespace mapcontrol
