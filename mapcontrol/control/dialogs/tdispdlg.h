#pragma once
// TDispDlg: the display dialog, "Set Info you want Visible on the screen" (346 by 255 pixels, three
// pages under a tab row: "Screen Settings", "Detailed Info", "Miscellaneous"; it opens on the first).
//
// It shows the engine's display settings when it opens and writes them all when "&OK" is pressed;
// "&Cancel", Escape and the close box leave every setting as it was at opening. It neither redraws
// the map nor saves the configuration.
//
// "Detailed Info" steps its six numbers with up/down buttons (`StepDetail`) and, on OK, writes the
// four that have an engine setting back (street detail and street label distances, label size,
// city label density) and the landmark label distance; the search radius has no setting.
//
// The coordinate type items select the notation their captions name: "Deg: Min: Sec" 0,
// "Deg: Min.Frac" 3, "Deg.Frac" 1; with notation 2 (map units) none is checked and OK keeps it.
// The aspect ratio is taken only when it is a finite number above 0.5.
#include <string>

#include "mapcontrol/control/dialogs/formdialog.h"

namespace mapcontrol {

class DialogHost;
class Tspdbtn;

// The numbers of the "Detailed Info" page.
enum class DetailEdit { StreetDetail, StreetLabels, LandmarkLabels, TextSize, CityDensity, SearchRadius };

// One press of an up (or down) button beside an edit: the text read as a number (0 when it is
// none), stepped, limited to the edit's bounds and written back (integers in decimal, the two
// distances with one decimal).
std::string StepDetail(DetailEdit edit, const std::string& text, bool up);

class TDispDlg : public FormDialog {
 public:
  static constexpr int kWidth = 346;
  static constexpr int kHeight = 255;

  enum Id : int {
    IdTabs = 100,
    // Screen Settings
    IdChv1 = 110, IdChv2, IdChv3, IdCh15, IdCh3, IdCh1, IdCh2, IdCh6, IdCh7, IdCh5, IdCh16,
    // Miscellaneous
    IdCh12 = 130, IdCh4, IdCh8, IdCh10, IdRb1, IdRb2, IdRb4, IdRb5, IdRg1a, IdRg1b, IdRg1c, IdEdit1,
    // Detailed Info
    IdEdit2 = 150, IdEdit3, IdEdit6, IdEdit4, IdEdit5, IdEdit7, IdReset,
  };
  enum Page : int { PageScreen = 0, PageDetail = 1, PageMisc = 2 };

  explicit TDispDlg(QWidget* parent = nullptr);
  ~TDispDlg() override;

  void selectPage(int page);
  int currentPage() const { return page_; }
  // The edit of a "Detailed Info" number, and pressing its up or down button.
  static int editOf(DetailEdit edit);
  void step(DetailEdit edit, bool up);
  Tspdbtn* stepButton(DetailEdit edit) const;
  void reset();

 protected:
  void buildForm() override;
  void fillForm() override;
  void onOK() override;

 private:
  void addDetailRow(QWidget* page, DetailEdit edit, const char* label, const char* unit, int y);

  int page_ = PageScreen;
  Tspdbtn* buttons_[6] = {};
};

// Shows the display dialog modally, owned by the map window; a request while one is open does
// nothing and returns 0.
int ShowDisplayDialog(DialogHost& host);
// The open display dialog, or null.
TDispDlg* OpenDisplayDialog();

}  // namespace mapcontrol
