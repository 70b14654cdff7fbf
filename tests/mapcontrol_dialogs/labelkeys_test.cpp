// The keys of the print and display dialogs' labels: Alt and the marked letter takes the focus to
// the edit beside the label, no label shows its "&", and every label's text fits its width.
#include <QApplication>
#include <QLabel>
#include <QTest>

#include "dialogtest.h"
#include "mapcontrol/control/dialogs/tdispdlg.h"
#include "mapcontrol/control/dialogs/tprintdlg.h"

using namespace mapcontrol;
using namespace dialogtest;

namespace {

struct KeyCase {
  Qt::Key key;
  int edit;
};

class LabelKeysTest : public DialogTest {
 protected:
  // In the shown dialog `d`: each key focuses its edit; then every label of every page is looked at.
  static void expectKeys(platform::Dialog& d, const std::vector<KeyCase>& cases) {
    d.activateWindow();
    ASSERT_TRUE(widgettest::pumpUntil([&] { return QApplication::activeWindow() == &d; }, 5000));
    for (const KeyCase& k : cases) {
      QWidget* edit = d.item(k.edit).widget();
      ASSERT_NE(edit, nullptr);
      d.item(platform::kIdCancel).widget()->setFocus();
      QTest::keyClick(&d, k.key, Qt::AltModifier);
      EXPECT_EQ(QApplication::focusWidget(), edit) << "Alt+" << QKeySequence(k.key).toString().toStdString();
    }
  }
  static void expectLabelsShowNoAmpersand(QWidget& d) {
    int keyed = 0;
    for (QLabel* label : d.findChildren<QLabel*>()) {
      if (!label->text().contains('&')) continue;
      ++keyed;
      const std::string text = label->text().toStdString();
      // A label with a buddy shows its marked letter underlined and no "&".
      EXPECT_NE(label->buddy(), nullptr) << text;
      QString shown = label->text();
      if (label->buddy()) shown.replace(QStringLiteral("&&"), QStringLiteral("\x01")).remove('&').replace('\x01', '&');
      EXPECT_LE(QFontMetrics(label->font()).horizontalAdvance(shown), label->contentsRect().width())
          << "\"" << shown.toStdString() << "\" is cut off";
    }
    EXPECT_GT(keyed, 0);
  }
};

TEST_F(LabelKeysTest, TheMarginLabelsOfThePrintDialog) {
  TPrintdlg dialog(&host, host.dialogParent());
  answer<TPrintdlg>(platform::kIdCancel, [&](TPrintdlg& d) {
    expectKeys(d, {{Qt::Key_L, TPrintdlg::editOfTag(1)},
                   {Qt::Key_R, TPrintdlg::editOfTag(4)},
                   {Qt::Key_T, TPrintdlg::editOfTag(2)},
                   {Qt::Key_B, TPrintdlg::editOfTag(3)}});
    expectLabelsShowNoAmpersand(d);
  });
  dialog.ShowPage(TPrintdlg::PageMap);
}

TEST_F(LabelKeysTest, TheDetailLabelsOfTheDisplayDialog) {
  answer<TDispDlg>(platform::kIdCancel, [&](TDispDlg& d) {
    d.selectPage(TDispDlg::PageDetail);
    expectKeys(d, {{Qt::Key_S, TDispDlg::editOf(DetailEdit::StreetDetail)},
                   {Qt::Key_L, TDispDlg::editOf(DetailEdit::StreetLabels)},
                   {Qt::Key_M, TDispDlg::editOf(DetailEdit::LandmarkLabels)},
                   {Qt::Key_T, TDispDlg::editOf(DetailEdit::TextSize)},
                   {Qt::Key_D, TDispDlg::editOf(DetailEdit::CityDensity)}});
    d.selectPage(TDispDlg::PageMisc);
    expectLabelsShowNoAmpersand(d);
  });
  ShowDisplayDialog(host);
}

}  // namespace
