#pragma once
// A dialog described as data: resource number, caption, font, size in dialog units and its
// controls. The programs keep their dialogs in this form and the platform builds the widgets.
#include <QRect>
#include <QString>

#include <cstdint>
#include <vector>

namespace platform {

enum class ControlKind {
  Static,         // text label
  Icon,           // static icon
  Edit,           // one-line (or multi-line) text field
  PushButton,
  CheckBox,
  RadioButton,
  GroupBox,
  ListBox,
  ComboBox,       // drop-down list unless kEditableCombo
  Progress,
  Spin,           // up-down number field
  Slider,
  MonthCalendar,
  DatePicker,     // one date, typed or chosen from a dropped calendar
  TimePicker,     // one time of day to the second
  Tab,            // a row of tabs (entries are the tab texts); the pages are the dialog's business
  ListView,       // rows of columns with a header; owner-drawn rows when a style says so
  Custom,         // a widget made by the control class that `text` names (registerControlClass)
};

// Style bits of a control (our own numbering).
enum ControlStyle : uint32_t {
  kStyleNone = 0,
  kStyleDisabled = 1u << 0,
  kStyleHidden = 1u << 1,
  kStyleDefault = 1u << 2,       // the default push button
  kStyleReadOnly = 1u << 3,
  kStyleNumber = 1u << 4,        // edit takes digits only
  kStyleMultiLine = 1u << 5,
  kStylePassword = 1u << 6,
  kStyleCentre = 1u << 7,        // text centred
  kStyleRight = 1u << 8,         // text right-aligned
  kStyleBorder = 1u << 9,
  kStyleGroup = 1u << 10,        // first radio button of a group
  kStyleEditableCombo = 1u << 11,
  kStyleSorted = 1u << 12,
  kStyleVertical = 1u << 13,     // slider
  kStyleTriState = 1u << 14,     // check box
  kStyleOwnerDrawFixed = 1u << 15,     // list box or list view: rows drawn by the owner, one height
  kStyleOwnerDrawVariable = 1u << 16,  // list box or list view: each row measured and drawn by the owner
  kStyleNoColumnHeader = 1u << 17,     // list view without its header
};

// Style bits of the dialog itself.
enum DialogStyle : uint32_t {
  kDialogNone = 0,
  kDialogNoCaption = 1u << 0,    // borderless popup without caption bar
  kDialogChild = 1u << 1,        // a page or an embedded form
};

struct ControlTemplate {
  int id = -1;
  ControlKind kind = ControlKind::Static;
  QString text;
  uint32_t style = kStyleNone;
  QRect rect;  // dialog units
};

struct DialogTemplate {
  int resourceId = 0;
  QString caption;
  QString fontName = QStringLiteral("MS Sans Serif");
  int fontPoints = 8;
  QSize size;  // dialog units
  uint32_t style = kDialogNone;
  std::vector<ControlTemplate> controls;
};

// Well-known ids of the framework's standard buttons and dialog end codes.
constexpr int kIdOk = 1;
constexpr int kIdCancel = 2;
constexpr int kIdAbort = 3;
constexpr int kIdRetry = 4;
constexpr int kIdIgnore = 5;
constexpr int kIdYes = 6;
constexpr int kIdNo = 7;
constexpr int kIdApply = 0x3021;
constexpr int kIdStatic = -1;

}  // namespace platform
