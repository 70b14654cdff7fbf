// Every IVexel entry of the transcription, called on one control on the synthetic city: a valid
// call by DISPID and again by its name in mixed case, each followed by a check of the result, the
// effect and the events; then a type mismatch, an out-of-range value, a missing and an extra
// argument, each refused with its code, error information and, for an argument, its index. An
// entry without a row here fails the test.
#include <QCursor>
#include <QImage>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <array>
#include <map>
#include <memory>
#include <set>
#include <optional>
#include <sstream>

#include "platform/comlite/errorinfo.h"
#include "platform/comlite/fontobject.h"
#include "platform/comlite/handletable.h"
#include "platform/draw/dcpainter.h"
#include "platform/gui/dialog.h"
#include "vexelhost.h"

using namespace vexeltest;
using namespace vexel::dispid;
using comlite::DispId;
using comlite::HResult;
using comlite::Variant;
using comlite::VarType;
namespace hresult = comlite::hresult;
namespace ev = vexel::event;

namespace {

// The kind is the second half of a row's key: a writable property has one DISPID but two rows, one
// under kGet and one under kPut, and each is called and refused separately.
constexpr uint16_t kMethod = comlite::kInvokeMethod, kGet = comlite::kInvokePropGet, kPut = comlite::kInvokePropPut;

// A point of the synthetic city: 40th St near Northgate.
constexpr double kLon = -121.75, kLat = 37.9;

// One entry of the table: how to make a valid call and how to judge it. The event list has three
// meanings in runRow: an empty list, the default, demands that the call raise nothing, a filled
// list must match exactly and in order, and nullopt skips the comparison.
struct Row {
  std::vector<Variant> args;
  // Runs before each valid call (queues a dialog's answer, places an item, ...).
  std::function<void(HostedControl&)> before;
  // Runs twice per row, after the call by DISPID and after the call by name, so it must hold both
  // times. The events are compared before it, so it may call the control itself without spoiling
  // that comparison.
  std::function<void(HostedControl&, const Variant&)> check;
  // The events of the call without mouse moves and status reports; none means "none at all".
  std::optional<std::vector<DispId>> events = std::vector<DispId>{};
  // Replacements of the generic refusals: a value of the wrong type and one out of range, at the
  // argument's index; `noRange` for entries whose arguments have no range.
  std::optional<std::pair<size_t, Variant>> mismatch;
  std::optional<std::tuple<size_t, Variant, HResult>> outOfRange;
  bool noRange = false;
};

using Key = std::pair<DispId, uint16_t>;

// Shared pieces of the rows.
struct Fixture {
  // The declaration order matters. Members are destroyed in reverse, so the handle goes before the
  // context it names, and the context goes before the image it paints on.
  QImage image{400, 300, QImage::Format_RGB32};
  std::unique_ptr<platform::PainterDc> dc;
  std::unique_ptr<comlite::ScopedHandle> dcHandle;
  platform::Bitmap bitmap = platform::Bitmap::create(16, 16, platform::Bitmap::Format::Rgb32);
  std::unique_ptr<comlite::ScopedHandle> bitmapHandle;
  QCursor cursor{Qt::CrossCursor};
  std::unique_ptr<comlite::ScopedHandle> cursorHandle;
  std::unique_ptr<comlite::ScopedHandle> hostHandle;
  std::string dir;

  // Each object gets an entry in the handle table, because the control's methods take drawing
  // contexts, bitmaps and cursors as integers. The entries last as long as the ScopedHandle
  // members, so the fixture has to outlive the calls that use them.
  Fixture() {
    image.fill(Qt::white);
    dc = std::make_unique<platform::PainterDc>(image);
    dcHandle = std::make_unique<comlite::ScopedHandle>(comlite::HandleKind::DeviceContext, dc.get());
    bitmapHandle = std::make_unique<comlite::ScopedHandle>(comlite::HandleKind::Bitmap, &bitmap);
    cursorHandle = std::make_unique<comlite::ScopedHandle>(comlite::HandleKind::Other, &cursor);
  }
  int32_t dcValue() const { return int32_t(dcHandle->value()); }
  // Compares with the white that the constructor and clearImage leave behind, and stops at the
  // first pixel that differs. Anything drawn in pure white would not be noticed, so the rows draw
  // in another colour.
  bool imageChanged() {
    for (int y = 0; y < image.height(); ++y)
      for (int x = 0; x < image.width(); ++x)
        if (image.pixel(x, y) != qRgb(255, 255, 255)) return true;
    return false;
  }
  void clearImage() { image.fill(Qt::white); }
};

double centreLon(HostedControl& c) { return (c.get(LonLeft).real() + c.get(LonRight).real()) / 2; }
double centreLat(HostedControl& c) { return (c.get(LatBottom).real() + c.get(LatTop).real()) / 2; }
double viewWidth(HostedControl& c) { return c.get(LonRight).real() - c.get(LonLeft).real(); }

// Binary mode keeps the carriage returns as they are in the file. A file that can't be opened
// gives an empty text, so a caller searching for a setting fails its expectation instead of
// stopping here.
std::string readText(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// The generic refusals of a parameter type.
std::optional<Variant> mismatchOf(const std::string& type) {
  // Numbers convert to text, as the SetItemString row shows with 1234, so a number would be no
  // mismatch for a BSTR. An error variant has no text form and is refused.
  if (type == "BSTR") return Variant::error(hresult::fail);
  if (type == "VARIANT_BOOL") return Variant("maybe");
  if (type == "IFontDisp") return Variant(5);
  return Variant("not a number");
}

// Gives the first value just beyond what the parameter can hold, with the code expected for it.
// Types without a range, such as texts, booleans and fonts, give nullopt, and runRow then tries
// the next parameter.
std::optional<std::pair<Variant, HResult>> outOfRangeOf(const Transcription::Param& p) {
  const std::string& t = p.type;
  // The tests by name come before the tests by type, because a context or an item id is declared
  // with an ordinary number type but has a narrower rule. 0x7FFFFFF0 fits 32 bits, so it is
  // refused as an unknown handle and not as an overflow.
  if (p.name == "dc") return std::pair{Variant::i4(0x7FFFFFF0), hresult::invalidHandle};
  // 70000 is a valid long but does not fit 16 bits, which is the limit expected of ids. The
  // general case for long below needs a value beyond 32 bits, hence 1 << 40.
  if (p.name.rfind("id", 0) == 0 && t == "long") return std::pair{Variant::i4(70000), hresult::overflow};
  if (t == "long" || t == "OLE_COLOR") return std::pair{Variant::i8(int64_t(1) << 40), hresult::overflow};
  if (t == "short") return std::pair{Variant::i4(70000), hresult::overflow};
  // The text has the form of a number, so it passes as a type, but 1e999 lies beyond the largest
  // double, about 1.8e308. The expected answer is therefore overflow and not a type mismatch.
  if (t == "double" || t == "VARIANT") return std::pair{Variant("1e999"), hresult::overflow};
  if (t.rfind("Tx", 0) == 0) return std::pair{Variant::i4(256), hresult::overflow};
  return std::nullopt;
}

// Holds the table and the means to fill and run it. The helpers below build the common shapes of
// row, defineRows enters one per DISPID and kind, and runRow performs a row against the control in
// c. The lambdas in the rows capture this object, so the table must not outlive it.
class MemberTable : public VexelTest {
 protected:
  std::map<Key, Row> rows;
  Fixture fx;
  // Declared last so that it is destroyed first, while the handles in fx that it may have been
  // given are still registered.
  std::unique_ptr<HostedControl> c;

  // Assigns the whole row, so a second add for the same key silently replaces the first. Changes
  // made through rows[...] must therefore come after the helper that adds the row.
  void add(DispId id, uint16_t kind, Row row) { rows[{id, kind}] = std::move(row); }

  // A property row pair: the read gives `read0` (or passes `readCheck`), the write of `value`
  // reads back as `readBack`.
  void property(DispId id, std::function<void(const Variant&)> readCheck, Variant value,
                std::function<void(const Variant&)> readBackCheck, Row putExtra = {}) {
    // Makes two rows. The read is judged by its returned value. The write returns nothing of
    // interest, so its check reads the property back. From putExtra only the fields other than
    // args and check survive, which is how a write gets its list of expected events.
    add(id, kGet, Row{{}, {}, [readCheck](HostedControl&, const Variant& r) { readCheck(r); }});
    Row put = std::move(putExtra);
    put.args = {value};
    put.check = [id, readBackCheck](HostedControl& h, const Variant&) { readBackCheck(h.get(id)); };
    add(id, kPut, std::move(put));
  }
  // Writes the opposite of the initial value as a number and expects a real boolean back: with
  // initial true it writes the long 0 and must read VARIANT_BOOL false, not the integer 0.
  void boolProperty(DispId id, bool initial) {
    property(
        id, [initial](const Variant& r) { EXPECT_EQ(r, Variant::boolean(initial)); },
        Variant::i4(initial ? 0 : 1),  // any non-zero value counts as true
        [initial](const Variant& r) { EXPECT_EQ(r, Variant::boolean(!initial)); });
  }
  // The initial and the written value must differ, or the read-back would also pass if the write
  // had no effect.
  void enumProperty(DispId id, int32_t initial, int32_t value) {
    property(
        id, [initial](const Variant& r) { EXPECT_EQ(r, Variant::i4(initial)); }, Variant::i4(value),
        [value](const Variant& r) { EXPECT_EQ(r, Variant::i4(value)); });
  }
  // The expected read-back is separate from the written value because some properties shorten what
  // they get: TitlePrint takes 300 characters and gives back 255, while the paths come back whole.
  void textProperty(DispId id, std::string initial, std::string value, std::string readBack) {
    property(
        id, [initial](const Variant& r) { EXPECT_EQ(r, Variant(initial)); }, Variant(value),
        [readBack](const Variant& r) { EXPECT_EQ(r, Variant(readBack)); });
  }
  // Enters the read only. If the transcription lists the entry as a writable property, the missing
  // kPut row is reported by the test.
  void readOnly(DispId id, std::function<void(HostedControl&, const Variant&)> check) {
    add(id, kGet, Row{{}, {}, std::move(check)});
  }
  // For methods without arguments. As with method below, leaving out the events means the call
  // must raise none.
  void plain(DispId id, std::function<void(HostedControl&, const Variant&)> check,
             std::optional<std::vector<DispId>> events = std::vector<DispId>{}) {
    Row r;
    r.check = std::move(check);
    r.events = std::move(events);
    add(id, kMethod, std::move(r));
  }
  void method(DispId id, std::vector<Variant> args, std::function<void(HostedControl&, const Variant&)> check,
              std::optional<std::vector<DispId>> events = std::vector<DispId>{}) {
    Row r;
    r.args = std::move(args);
    r.check = std::move(check);
    r.events = std::move(events);
    add(id, kMethod, std::move(r));
  }
  // For calls that open a dialog. The call does not return until the dialog closes, so the answer
  // has to be queued beforehand, once for each of the two valid calls. The events are unchecked by
  // default here, unlike in plain and method.
  void modal(DispId id, std::vector<Variant> args, int button, std::function<void(HostedControl&, const Variant&)> check,
             std::optional<std::vector<DispId>> events = std::nullopt,
             std::function<void(HostedControl&)> beforeToo = {}) {
    Row r;
    r.args = std::move(args);
    r.before = [this, button, beforeToo](HostedControl& h) {
      // Runs first so that takeView records the view before anything of the dialog has started.
      if (beforeToo) beforeToo(h);
      answerDialog(button);
    };
    r.check = std::move(check);
    r.events = std::move(events);
    add(id, kMethod, std::move(r));
  }

  void defineRows();
  void runRow(const Transcription::Member& m, uint16_t kind, const Row& row);
};

// A full repaint raises both events. The rows with kCopy expect PaintAfter alone, which tells a
// mere refresh of the window from a new drawing of the map.
const std::vector<DispId> kRepaint = {ev::PaintBefore, ev::PaintAfter};
const std::vector<DispId> kCopy = {ev::PaintAfter};

// Needs the control in c and the directory in fx.dir to exist already, because both are used while
// the rows are built and not only when they run. The order of the rows here has no effect: they
// run in the order of the transcription.
void MemberTable::defineRows() {
  auto same = [](Variant want) { return [want](HostedControl&, const Variant& r) { EXPECT_EQ(r, want); }; };
  auto none = [](HostedControl&, const Variant&) {};
  auto isType = [](VarType t) { return [t](HostedControl&, const Variant& r) { EXPECT_EQ(r.type(), t) << r.typeText(); }; };
  // The view as it was before the call (taken by the row's `before`).
  auto snapshot = std::make_shared<std::array<double, 3>>();
  // Writes into the shared snapshot that viewKept reads later. A shared pointer is needed because
  // the lambdas stay in the table after this function has returned.
  auto takeView = [snapshot](HostedControl& h) { *snapshot = {centreLon(h), centreLat(h), viewWidth(h)}; };
  auto viewKept = [snapshot](HostedControl&) {
    // Compares centre and width within 1e-4 degrees, so a dialog that was cancelled must have put
    // back both the position and the zoom.
    return [snapshot](HostedControl& h2, const Variant&) {
      EXPECT_NEAR(centreLon(h2), (*snapshot)[0], 1e-4);
      EXPECT_NEAR(centreLat(h2), (*snapshot)[1], 1e-4);
      EXPECT_NEAR(viewWidth(h2), (*snapshot)[2], 1e-4);
    };
  };
  auto resultStarts = [](std::string prefix) {
    return [prefix](HostedControl& h, const Variant&) {
      const std::string r = h.get(Result).str();
      EXPECT_EQ(r.substr(0, prefix.size()), prefix) << r;
    };
  };
  // Clears the image after looking at it, so the second call, by name, has to draw for itself and
  // can't pass on what the first one left.
  auto dcDrawn = [this](HostedControl&, const Variant&) {
    EXPECT_TRUE(fx.imageChanged()) << "nothing was drawn into the host's context";
    fx.clearImage();
  };
  // Judges an item by hit-testing its point: the item's number when it is found there, 0 when it
  // is deleted, hidden or otherwise not found.
  auto itemAt = [](int32_t want) {
    return [want](HostedControl& h, const Variant&) {
      EXPECT_EQ(h.method(Finditem, {kLon, kLat}), Variant::i4(want));
    };
  };
  // An item with a label at the point, so that a hit test finds it.
  auto labelledItem = [](HostedControl& h) {
    h.method(SetItem, {7, kLon, kLat});
    h.method(SetItemString, {7, "Seven"});
    h.method(SetItemVis, {7, true});
  };

  plain(ExecZipcode, viewKept(*c), std::nullopt);
  // Set after plain, which would have replaced it. The view is taken first, then the Cancel is
  // queued for the dialog.
  rows[{ExecZipcode, kMethod}].before = [this, takeView](HostedControl& h) {
    takeView(h);
    answerDialog(platform::kIdCancel);
  };
  method(FindZip, {95813}, [](HostedControl& h, const Variant&) {
    EXPECT_EQ(h.get(Result).str().substr(0, 15), "95813\tNORTHGATE");
  });
  // The second point has the same latitude and lies 0.05 degrees further east, so the heading must
  // be 90.
  method(HeadsUp, {kLon, kLat, kLon + 0.05, kLat}, same(Variant::i4(90)));
  method(Rotate, {Variant::i2(0)}, none, kRepaint);
  modal(ExecSearch, {"Locate", 0}, platform::kIdCancel, [](HostedControl& h, const Variant&) {
    EXPECT_GE(h.sink().count(ev::PaintAfter), 1) << "the map repaints also on cancel";
  });
  modal(ExecClosest, {}, platform::kIdCancel, viewKept(*c), std::nullopt, takeView);
  modal(ExecRoadOption, {}, platform::kIdCancel, none);
  modal(ExecRoute, {0, 0, 0, 0}, platform::kIdCancel, none);
  // The effect shows only in what SaveConfig writes, so the check saves a file and searches it.
  // The 9 passed in comes out as the last number, 5.
  method(RoadOption, {0x12, 9}, [this](HostedControl& h, const Variant&) {
    const std::string path = fx.dir + "road.cfg";
    h.method(SaveConfig, {path});
    EXPECT_NE(readText(path).find("PRIOR=2,50,5"), std::string::npos) << "priority 9 is stored as 5";
  });
  method(DrawObject, {fx.dcValue(), kLon, kLat, 1, 0x0000FF}, [this](HostedControl& h, const Variant&) {
    // The marker is drawn where the point lies in the host's own context: the view maps the same.
    (void)h;
    EXPECT_TRUE(fx.imageChanged());
    fx.clearImage();
  });
  // Drawing the point first puts it in the context's view; a point out of it draws nothing.
  rows[{DrawObject, kMethod}].before = [](HostedControl& h) { h.method(GotoPoint, {kLon, kLat}); };
  method(FindClosest, {kLon, kLat, 1.0}, resultStarts("40TH ST\tNORTHGATE"));
  // The packed result has the column in the high 16 bits and the row in the low 16. After
  // GotoPoint the point is the centre of the 400 by 300 window, so about 200 * 65536 + 150 =
  // 13107350 is expected. The tested call's own result depends on the view left by earlier rows,
  // so only its type is checked.
  method(LL2int, {kLon, kLat}, [](HostedControl& h, const Variant& r) {
    h.method(GotoPoint, {kLon, kLat});
    const Variant centre = h.method(LL2int, {kLon, kLat});
    EXPECT_NEAR(double(uint32_t(centre.integer()) >> 16), 200, 2);
    EXPECT_NEAR(double(uint32_t(centre.integer()) & 0xFFFF), 150, 2);
    EXPECT_EQ(r.type(), VarType::I4);
  }, std::nullopt);
  method(FindRoute, {kLon, kLat, kLon + 0.02, kLat + 0.02, 0}, [](HostedControl& h, const Variant&) {
    EXPECT_EQ(h.sink().count(ev::FindRte), 0) << "flag 0 sets the points and calculates nothing";
  }, std::nullopt);
  method(DrawNorth, {fx.dcValue(), 20, 20}, none);
  boolProperty(PopupRoute, true);
  enumProperty(Coords, 0, 1);
  readOnly(LonLeft, [](HostedControl& h, const Variant& r) {
    EXPECT_EQ(r.type(), VarType::R8);
    EXPECT_LT(r.real(), h.get(LonRight).real());
  });
  readOnly(LonRight, [](HostedControl&, const Variant& r) { EXPECT_LT(r.real(), -100); });
  readOnly(LatBottom, [](HostedControl& h, const Variant& r) { EXPECT_LT(r.real(), h.get(LatTop).real()); });
  readOnly(LatTop, [](HostedControl&, const Variant& r) { EXPECT_GT(r.real(), 30); });
  readOnly(Xcord, isType(VarType::R8));
  readOnly(Ycord, isType(VarType::R8));
  // The text depends on earlier searches, so the check first looks at the type alone, then
  // searches for a known street and reads the property again.
  readOnly(Street, [](HostedControl& h, const Variant& r) {
    EXPECT_EQ(r.type(), VarType::String);
    h.method(FindStr, {"45TH ST", "?", 1612, kLon, kLat, 0.0, ""});
    EXPECT_EQ(h.get(Street).str().substr(0, 8), "45th St\t");
  });
  // 300 characters are accepted without an error and cut to the first 255.
  property(
      Result, [](const Variant& r) { EXPECT_EQ(r.type(), VarType::String); }, Variant(std::string(300, 'r')),
      [](const Variant& r) { EXPECT_EQ(r, Variant(std::string(255, 'r'))) << "Result keeps 255 characters"; });
  // The written value must be a registered cursor handle. It stays valid because fx keeps the
  // entry for the whole test.
  property(
      Custom, [](const Variant& r) { EXPECT_EQ(r, Variant::i4(0)); }, Variant::i4(int32_t(fx.cursorHandle->value())),
      [this](const Variant& r) { EXPECT_EQ(r, Variant::i4(int32_t(fx.cursorHandle->value()))); });
  // As a signed long 0x8000000F is negative. The property reads back unsigned with the same 32
  // bits, so the comparison is with a ui4.
  property(
      Color, [](const Variant& r) { EXPECT_EQ(r, Variant::ui4(0xAFFFFF)); }, Variant::i4(int32_t(0x8000000F)),
      [](const Variant& r) { EXPECT_EQ(r, Variant::ui4(0x8000000F)) << "a system colour keeps its form"; });
  property(
      Screen_Aspect, [](const Variant& r) { EXPECT_EQ(r, Variant::r8(1.0)); }, Variant::r8(1.25),
      [](const Variant& r) { EXPECT_DOUBLE_EQ(r.real(), 1.25); });
  auto scaleRow = [&](DispId id) {
    property(
        id, [](const Variant& r) { EXPECT_GT(r.real(), 0); }, Variant::r8(0.05),
        [](const Variant& r) { EXPECT_NEAR(r.real(), 0.05, 1e-6); });
  };
  scaleRow(Scale);
  boolProperty(Shade_Mcd, true);
  boolProperty(Shade_Plc, true);
  boolProperty(Shade_Cnty, true);
  boolProperty(Shade_State, true);
  // The write must raise both paint events, passed in through putExtra. The other property writes
  // keep the default and must raise nothing.
  property(
      Magnitude, [](const Variant& r) { EXPECT_TRUE(r.integer() >= 0 && r.integer() <= 15) << r.integer(); },
      Variant::i4(12), [](const Variant& r) { EXPECT_EQ(r, Variant::i4(12)); }, Row{.events = kRepaint});
  // The tolerance is 5 percent here and for Kms, so the scale reached need not equal the written
  // one exactly.
  property(
      Miles, [](const Variant& r) { EXPECT_GT(r.real(), 0); }, Variant::r8(2.0),
      [](const Variant& r) { EXPECT_NEAR(r.real(), 2.0, 0.1); });
  property(
      Kms, [](const Variant& r) { EXPECT_GT(r.real(), 0); }, Variant::r8(5.0),
      [](const Variant& r) { EXPECT_NEAR(r.real(), 5.0, 0.25); });
  scaleRow(VxScale);
  boolProperty(AutoQuery, true);
  boolProperty(EdgePan, false);
  enumProperty(Mapmode, 0, 1);
  enumProperty(Mapunits, 0, 1);
  boolProperty(BackDraw, true);
  boolProperty(AutoPaint, true);
  enumProperty(UnderlayStyle, 0, 2);
  property(
      UnderlayShadow, [](const Variant& r) { EXPECT_EQ(r.type(), VarType::I2); }, Variant::i2(20),
      [](const Variant& r) { EXPECT_EQ(r, Variant::i2(20)); });
  // Paths are taken whole, however long and whatever their characters.
  const std::string longPath = "/tmp/" + std::string(300, 'd') + "/Kartenpfad-\xC3\xBC/";
  // The directory named by the long path is not created, so the write must succeed without it.
  // runRow puts the old path back at once, which the searches and the SaveConfig row rely on.
  textProperty(Path_states, syntheticDir(), longPath, longPath);
  textProperty(Path_data1, syntheticIndexDir(), longPath, longPath);
  textProperty(Path_data2, syntheticDir(), longPath, longPath);
  textProperty(Path_data3, syntheticIndexDir(), longPath, longPath);
  property(
      UnderlayFile, [](const Variant& r) { EXPECT_EQ(r.type(), VarType::String); }, Variant(longPath + "none.bmp"),
      [longPath](const Variant& r) { EXPECT_EQ(r, Variant(longPath + "none.bmp")); });
  boolProperty(SaveView, true);
  boolProperty(Synch, false);
  textProperty(Route, "", "Route text", "Route text");
  enumProperty(Toolbarmode, 0, 1);
  boolProperty(Mainlay, true);
  boolProperty(Overlay, true);
  boolProperty(Underlay, true);
  boolProperty(Load_Air, true);
  boolProperty(Load_City, true);
  boolProperty(Load_County, true);
  boolProperty(Load_Highway, true);
  boolProperty(Load_Hydro, true);
  boolProperty(Load_Landmark, true);
  boolProperty(Load_State, true);
  boolProperty(Grid, false);
  enumProperty(BevelInner, 0, 1);
  enumProperty(BevelOuter, 2, 0);
  property(
      BevelWidth, [](const Variant& r) { EXPECT_EQ(r, Variant::i4(1)); }, Variant::i4(3),
      [](const Variant& r) { EXPECT_EQ(r, Variant::i4(3)); });
  property(
      BorderWidth, [](const Variant& r) { EXPECT_EQ(r, Variant::i4(0)); }, Variant::i4(2),
      [](const Variant& r) { EXPECT_EQ(r, Variant::i4(2)); });
  boolProperty(Enabled, true);
  {
    // The size is counted in ten-thousandths, as in a currency value: 120000 is 12 points.
    comlite::FontObject::Description d;
    d.name = "Liberation Serif";
    d.sizeScaled = 120000;
    auto font = comlite::makeObject<comlite::FontObject>(d);
    property(
        Font,
        [](const Variant& r) {
          // A failed ASSERT leaves only this lambda, which protects the dispatchValue call below
          // from a value that is not an object.
          ASSERT_EQ(r.type(), VarType::Dispatch);
          Variant name;
          ASSERT_EQ(comlite::getProperty(r.dispatchValue().get(), comlite::FontObject::kName, name), hresult::ok);
          EXPECT_EQ(name.type(), VarType::String);
        },
        Variant::dispatch(comlite::ComPtr<comlite::Dispatch>(font.get())),
        [](const Variant& r) {
          Variant name, size;
          ASSERT_EQ(comlite::getProperty(r.dispatchValue().get(), comlite::FontObject::kName, name), hresult::ok);
          ASSERT_EQ(comlite::getProperty(r.dispatchValue().get(), comlite::FontObject::kSize, size), hresult::ok);
          EXPECT_EQ(name, Variant("Liberation Serif"));
          EXPECT_EQ(size, Variant::currency(120000));
        });
  }
  boolProperty(Visible, true);
  // Worked out: 0.05 * cos(37.9 degrees) * pi / 180 * 3960 is about 2.727 miles. The method
  // answers in thousandths of a mile, so about 2727 is expected.
  method(Distance, {kLon, kLat, kLon + 0.05, kLat}, [](HostedControl&, const Variant& r) {
    // 0.05 degrees of longitude at 37.9 degrees on a sphere of 3960 miles.
    const double miles = 0.05 * std::cos(kLat * M_PI / 180) * M_PI / 180 * 3960;
    EXPECT_NEAR(double(r.integer()), miles * 1000, 3);
  });
  plain(Redirty, none, kCopy);
  // The ends lie one degree to either side of the point, far outside a close view, but the middle
  // of the line is the point itself. With the view centred there first, the line must cross the
  // window.
  method(DrawLine, {fx.dcValue(), kLon - 1, kLat - 1, kLon + 1, kLat + 1, 3, 0x0000FF, 13}, dcDrawn);
  rows[{DrawLine, kMethod}].before = [](HostedControl& h) { h.method(GotoPoint, {kLon, kLat}); };
  // The pixel is already the middle of the 400 by 300 window, and a full repaint is expected all
  // the same.
  method(CenterView, {200, 150}, none, kRepaint);
  method(GotoPoint, {kLon, kLat}, [](HostedControl& h, const Variant&) {
    EXPECT_NEAR(centreLon(h), kLon, 1e-3);
    EXPECT_NEAR(centreLat(h), kLat, 1e-3);
  }, kRepaint);
  plain(Redraw, none, kRepaint);
  method(LonLatStr, {kLon, kLat}, [](HostedControl&, const Variant& r) {
    EXPECT_NE(r.str().find("121"), std::string::npos) << r.str();
    EXPECT_NE(r.str().find("37"), std::string::npos) << r.str();
  });
  method(DMS, {Variant::currency(375000)}, [](HostedControl&, const Variant& r) {
    // Currency 37.5 is 37.5 degrees: 37 degrees 30 minutes.
    EXPECT_NE(r.str().find("37\xC2\xB0"), std::string::npos) << r.str();
    EXPECT_NE(r.str().find("30'"), std::string::npos) << r.str();
  });
  method(Finditem, {kLon, kLat}, [](HostedControl& h, const Variant& r) {
    EXPECT_EQ(r, Variant::i4(7));
    EXPECT_EQ(h.get(Result).str().substr(0, 2), "7\t");
  });
  rows[{Finditem, kMethod}].before = labelledItem;
  // The label is set beforehand and the position left to the tested call, so finding the item at
  // the point shows that SetItem placed it.
  method(SetItem, {7, kLon, kLat}, itemAt(7));
  rows[{SetItem, kMethod}].before = [](HostedControl& h) { h.method(SetItemString, {7, "Seven"}); };
  method(SetItemBitmap, {7, int32_t(fx.bitmapHandle->value())}, itemAt(7));
  rows[{SetItemBitmap, kMethod}].before = labelledItem;
  method(SetItemLocalBitmap, {7, Variant(fx.dir + "item.bmp")}, itemAt(7));
  rows[{SetItemLocalBitmap, kMethod}].before = labelledItem;
  // This argument is a file name, so the generic "not a number" text would be a legitimate value.
  // An error variant is the mismatch here.
  rows[{SetItemLocalBitmap, kMethod}].mismatch = std::pair{size_t(1), Variant::error(hresult::fail)};
  plain(DeleteAllItems, itemAt(0));
  rows[{DeleteAllItems, kMethod}].before = labelledItem;
  method(DeleteItem, {7}, itemAt(0));
  rows[{DeleteItem, kMethod}].before = labelledItem;
  method(DeleteItemRange, {1, 10}, itemAt(0));
  rows[{DeleteItemRange, kMethod}].before = labelledItem;
  method(DrawBubble, {fx.dcValue(), kLon, kLat, "Bubble"}, none);
  method(DrawScalebar, {fx.dcValue(), 10, 80}, none);
  method(ResizeCtl, {400, 300}, none, kRepaint);
  // The file written by the test holds one line from longitude -121.60 to -121.50. Zooming to the
  // overlay must therefore centre on -121.55.
  method(OpenOverlay, {fx.dir + "lines.zxq"}, [](HostedControl& h, const Variant&) {
    h.method(ZoomOverlay);
    EXPECT_NEAR(centreLon(h), -121.55, 0.01) << "the overlay's extent is known";
  }, std::nullopt);
  method(ExecMethod, {"INIT"}, none, std::nullopt);
  modal(ExecLonLat, {}, platform::kIdCancel, viewKept(*c), std::nullopt, takeView);
  modal(ExecStreet, {}, platform::kIdCancel, viewKept(*c), std::nullopt, takeView);
  modal(ExecPlace, {}, platform::kIdCancel, viewKept(*c), std::nullopt, takeView);
  modal(ExecPhone, {}, platform::kIdCancel, viewKept(*c), std::nullopt, takeView);
  modal(ExecPrint, {}, platform::kIdCancel, none);
  plain(ShowToolbar, [](HostedControl& h, const Variant&) { EXPECT_EQ(h.get(Toolbarmode), Variant::i4(2)); });
  method(FindStr, {"45TH ST", "?", 1612, kLon, kLat, 0.0, ""}, [](HostedControl& h, const Variant&) {
    EXPECT_EQ(h.get(Street).str().substr(0, 25), "45th St\tNorthgate\t1600 - ");
  }, std::vector<DispId>{ev::Find});
  method(FindCity, {"N*"}, resultStarts("Northgate\tCA\t"), std::vector<DispId>{ev::FindPlace});
  method(FindACEX, {"916202"}, [](HostedControl& h, const Variant&) {
    EXPECT_NE(h.get(Result).str().find("95813"), std::string::npos) << h.get(Result).str();
  }, std::nullopt);
  method(Foundcity, {"Somewhere\tCA"}, resultStarts("Somewhere\tCA"), std::vector<DispId>{ev::FindPlace});
  method(SavetoBitmap, {fx.dir + "map.bmp"}, [this](HostedControl&, const Variant&) {
    const QImage saved(QString::fromStdString(fx.dir + "map.bmp"));
    EXPECT_EQ(saved.size(), QSize(400, 300));
  }, kRepaint);
  // Drawing into the host's context raises its own pair of events and not the paint events of the
  // window.
  method(DirectDraw, {fx.dcValue(), 0, 0, 120, 90, true, true, false}, dcDrawn,
         std::vector<DispId>{ev::DirectBefore, ev::Direct});
  plain(ClrStrBubble, none);
  plain(HideAllItems, itemAt(0));
  rows[{HideAllItems, kMethod}].before = labelledItem;
  plain(ShowAllItems, itemAt(7));
  // The item is made visible and then hidden again, so only the tested call can bring it back to
  // the hit test.
  rows[{ShowAllItems, kMethod}].before = [labelledItem](HostedControl& h) {
    labelledItem(h);
    h.method(HideAllItems);
  };
  method(SetItem2Front, {7}, itemAt(7));
  rows[{SetItem2Front, kMethod}].before = labelledItem;
  method(SetItem2Back, {7}, itemAt(7));
  rows[{SetItem2Back, kMethod}].before = labelledItem;
  property(
      Cursor, [](const Variant& r) { EXPECT_EQ(r, Variant::i2(9)) << "the zoom mode's map cursor"; }, Variant::i2(0),
      [](const Variant& r) { EXPECT_EQ(r, Variant::i2(0)); });
  readOnly(Handle, [](HostedControl& h, const Variant& r) {
    EXPECT_NE(r.integer(), 0);
    EXPECT_EQ(r, h.get(Handle)) << "one handle for the life of the window";
    EXPECT_TRUE(comlite::HandleTable::instance().lookup(uint32_t(r.integer()), comlite::HandleKind::Window));
  });
  readOnly(IsDrawing, [](HostedControl&, const Variant& r) { EXPECT_EQ(r, Variant::boolean(false)); });
  enumProperty(LLmode, 0, 1);
  textProperty(TitlePrint, "Point to Point Directions", std::string(300, 't'), std::string(255, 't'));
  textProperty(TitleUser, "Your title here", "Caf\xC3\xA9 map", "Caf\xC3\xA9 map");
  modal(Aboutbox, {}, platform::kIdOk, none, std::vector<DispId>{});
  // Both calls must get the same number. A float converts to double exactly, but 37.9f is about
  // 37.9000015, so the comparison value is the converted float and not the literal 37.9.
  method(Lat2Int, {Variant::r4(37.9f)}, [](HostedControl& h, const Variant& r) {
    EXPECT_EQ(r, h.method(Lat2Int, {Variant::r8(double(37.9f))}));
  });
  // The point may lie left of the window, depending on the view. A column of -5 is packed as
  // 0xFFFB, and the int16_t cast turns it back into -5 before the comparison.
  method(Lon2Int, {Variant::r8(kLon)}, [](HostedControl& h, const Variant& r) {
    // The column as a signed 16-bit value, LL2int's high half.
    EXPECT_NEAR(double(r.integer()), double(int16_t(uint32_t(h.method(LL2int, {kLon, kLat}).integer()) >> 16)), 1);
  });
  // Pixel 0 is the top row here and the left column in Int2Lon, so the answers must equal the
  // edges of the view.
  method(Int2Lat, {0}, [](HostedControl& h, const Variant& r) { EXPECT_NEAR(r.real(), h.get(LatTop).real(), 1e-3); });
  method(Int2Lon, {0}, [](HostedControl& h, const Variant& r) { EXPECT_NEAR(r.real(), h.get(LonLeft).real(), 1e-3); });
  plain(Refresh, none, kCopy);
  boolProperty(AutoConfig, true);
  // The file sets LSTATE=0, yet Load_State must still read true after loading.
  method(LoadConfig, {fx.dir + "in.cfg"}, [](HostedControl& h, const Variant&) {
    EXPECT_EQ(h.get(Load_State), Variant::boolean(true)) << "the properties are not copied back";
  });
  method(SaveConfig, {fx.dir + "out.cfg"}, [this](HostedControl&, const Variant&) {
    EXPECT_NE(readText(fx.dir + "out.cfg").find("CDSTATE=" + syntheticDir()), std::string::npos);
  });
  // The label is given as a number and must be stored as its text. In the Result of a hit the
  // label is the last tab-separated field, hence the search for the last tab.
  method(SetItemString, {7, Variant::i4(1234)}, [](HostedControl& h, const Variant&) {
    h.method(Finditem, {kLon, kLat});
    EXPECT_EQ(h.get(Result).str().substr(h.get(Result).str().rfind('\t') + 1), "1234");
  });
  rows[{SetItemString, kMethod}].before = [](HostedControl& h) { h.method(SetItem, {7, kLon, kLat}); };
  // Numbers and texts are both accepted as a label, so only an error variant can serve as the
  // wrong type.
  rows[{SetItemString, kMethod}].mismatch = std::pair{size_t(1), Variant::error(hresult::fail)};
  method(SetItemVis, {7, false}, itemAt(0));
  rows[{SetItemVis, kMethod}].before = labelledItem;
  // The first call sets option 133 and answers 0. Option 0 with the number 133 as its value reads
  // the setting back: 20 went in and 10 comes out.
  method(SetOption, {133, 20}, [](HostedControl& h, const Variant& r) {
    EXPECT_EQ(r, Variant::i4(0));
    EXPECT_EQ(h.method(SetOption, {0, 133}), Variant::i4(10)) << "the label size is clamped to 10";
  });
  method(QueryObj, {0.0, 0.0}, none);
  property(
      VxParent, [](const Variant& r) { EXPECT_NE(r.integer(), 0); }, Variant::i4(0),
      [](const Variant& r) { EXPECT_EQ(r, Variant::i4(0)); });
  plain(ZoomAll, [](HostedControl& h, const Variant&) {
    EXPECT_LE(h.get(LonLeft).real(), -130 + 1e-3);
    EXPECT_GE(h.get(LonRight).real(), -60 - 1e-3);
  }, kRepaint);
  // Measures the new width, then returns with ZoomLast to the view before the call and compares
  // the two, so no fixed scale is needed. It also leaves the old view in place for the call by
  // name.
  plain(ZoomIn, [](HostedControl& h, const Variant&) {
    const double w = viewWidth(h);
    h.method(ZoomLast);
    EXPECT_NEAR(w * 2, viewWidth(h), 1e-3 * viewWidth(h));
  }, std::nullopt);
  // The rectangle is 200 of 400 pixels wide and 150 of 300 high, half the window in both
  // directions, so the former view must be twice as wide as the new one.
  method(ZoomIWindow, {100, 75, 300, 225}, [](HostedControl& h, const Variant&) {
    const double w = viewWidth(h);
    h.method(ZoomLast);
    EXPECT_NEAR(w * 2, viewWidth(h), 0.02 * viewWidth(h));
  }, std::nullopt);
  plain(ZoomLast, none, kRepaint);
  plain(ZoomOverlay, none, std::nullopt);
  plain(ZoomOut, [](HostedControl& h, const Variant&) {
    const double w = viewWidth(h);
    h.method(ZoomLast);
    EXPECT_NEAR(w / 2, viewWidth(h), 1e-3 * viewWidth(h));
  }, std::nullopt);
  // One step moves the centre by three quarters of the view's width. The difference is taken as
  // old minus new, so it is positive when the pan went west.
  method(ZoomPan, {1}, [](HostedControl& h, const Variant&) {
    const double lon = centreLon(h), w = viewWidth(h);
    h.method(ZoomLast);
    EXPECT_NEAR(centreLon(h) - lon, 0.75 * w, 0.01 * w) << "bit 1 pans west";
  }, std::nullopt);
  plain(ZoomUnderlay, none, std::vector<DispId>{});
  // The asked window is square in degrees while the control is not square in pixels, so the view
  // may show more than was asked. Only the centre and a height of at least 0.2 degrees are
  // checked.
  method(ZoomWindow, {kLon - 0.1, kLat - 0.1, kLon + 0.1, kLat + 0.1}, [](HostedControl& h, const Variant&) {
    EXPECT_NEAR(centreLon(h), kLon, 1e-3);
    EXPECT_NEAR(centreLat(h), kLat, 1e-3);
    EXPECT_GE(h.get(LatTop).real() - h.get(LatBottom).real(), 0.2 - 1e-3);
  }, kRepaint);
  readOnly(VxPalette, [](HostedControl&, const Variant& r) {
    EXPECT_TRUE(comlite::HandleTable::instance().lookup(uint32_t(r.integer()), comlite::HandleKind::Palette));
  });
  method(ExecMem, {0}, [](HostedControl&, const Variant& r) { EXPECT_GT(r.integer(), 0); });
  {
    Row r;
    r.args = {kLon, kLat, 10.0, 0, 0};
    r.check = [](HostedControl&, const Variant& res) { EXPECT_EQ(res.str().substr(0, 10), "NORTHGATE\t"); };
    // Away from the city: no drawing layer of the same name stands in for the search's place points.
    r.before = [](HostedControl& h) { h.method(ZoomWindow, {-75.1, 40.0, -75.0, 40.1}); };
    add(FindClosestPlace, kMethod, std::move(r));
  }
  method(SetDirtyRect, {0, 0, 10, 10}, none);
  method(SetItemAngle, {7, 45}, itemAt(7));
  rows[{SetItemAngle, kMethod}].before = labelledItem;
}

// Runs one row: the valid call twice, then the calls that must be refused. A failed ASSERT ends
// this row only and the test goes on with the next. Only property writes are undone, so what a
// method row changes is still there for the rows after it.
void MemberTable::runRow(const Transcription::Member& m, uint16_t kind, const Row& row) {
  HostedControl& h = *c;
  const char* kindName = kind == kMethod ? "method" : kind == kGet ? "read" : "write";
  SCOPED_TRACE(m.name + " (" + kindName + ")");
  // Writes are undone afterwards, so that one row does not change the next one's control.
  std::optional<Variant> saved;
  if (kind == kPut) saved = h.get(m.id);

  // The valid call, by DISPID and by name.
  for (bool byName : {false, true}) {
    if (row.before) row.before(h);
    // Comes after the row's preparation, so that the repaints caused by placing items or moving
    // the view are not counted as events of the call.
    h.sink().clear();
    Variant result;
    uint32_t argError = 99;
    comlite::clearErrorInfo();
    // The name is sent with its letter case swapped, so the lookup must ignore case to find the
    // entry.
    const HResult code = byName ? comlite::invokeByName(h.dispatch(), swapCase(m.name), kind, row.args, &result, &argError)
                                : h.call(m.id, kind, row.args, &result, &argError);
    ASSERT_EQ(code, hresult::ok) << (byName ? "by name: " : "by DISPID: ") << errorText();
    if (row.events) EXPECT_EQ(h.sink().steadyIds(), *row.events) << (byName ? "by name" : "by DISPID");
    if (row.check) row.check(h, result);
    // Puts the old value back after each pass, so the write by name again has a change to make and
    // can't pass on the effect of the write by DISPID.
    if (saved) h.put(m.id, *saved);
  }

  // The refusals.
  std::vector<Transcription::Param> params = m.params;
  // A write is treated as a call with one argument of the property's own type, which lets the
  // generic refusals serve methods and properties alike.
  if (kind == kPut) params = {{"value", m.type}};
  auto refused = [&](std::vector<Variant> args, HResult want, std::optional<size_t> index, const std::string& what) {
    // 99 is an index that no row can expect, so a refusal that fails to report the argument does
    // not pass for one that reports argument 0.
    uint32_t argError = 99;
    const HResult code = h.call(m.id, kind, std::move(args), nullptr, &argError);
    EXPECT_EQ(code, want) << what << ": " << comlite::hexCode(code);
    EXPECT_NE(errorText(), "") << what << " leaves error information";
    if (index) EXPECT_EQ(argError, *index) << what;
  };
  if (!params.empty()) {
    std::optional<std::pair<size_t, Variant>> mismatch = row.mismatch;
    if (!mismatch) {
      // Without a replacement in the row the last argument is the one spoiled. The others stay
      // valid, so the reported index must be exactly this one.
      const size_t i = params.size() - 1;
      if (auto v = mismatchOf(params[i].type)) mismatch = std::pair{i, *v};
    }
    if (mismatch) {
      // A write starts from a single empty slot, which the next line fills. Other calls start from
      // the row's valid arguments with just one replaced.
      std::vector<Variant> args = kind == kPut ? std::vector<Variant>{Variant()} : row.args;
      args[mismatch->first] = mismatch->second;
      refused(args, hresult::typeMismatch, mismatch->first, "a value of the wrong type");
    }
    std::optional<std::tuple<size_t, Variant, HResult>> range = row.outOfRange;
    if (!range && !row.noRange) {
      // Stops at the first parameter that has a range. For a text followed by a plain long it
      // skips the text and uses index 1 with an overflow.
      for (size_t i = 0; i < params.size() && !range; ++i)
        if (auto r = outOfRangeOf(params[i])) range = std::tuple{i, r->first, r->second};
    }
    if (range) {
      std::vector<Variant> args = kind == kPut ? std::vector<Variant>{Variant()} : row.args;
      args[std::get<0>(*range)] = std::get<1>(*range);
      refused(args, std::get<2>(*range), std::get<0>(*range), "a value out of range");
    }
    // Drops the last argument, or sends a write with no value. A wrong count concerns no single
    // argument, so no index is compared.
    std::vector<Variant> fewer = kind == kPut ? std::vector<Variant>{} : row.args;
    if (!fewer.empty()) fewer.pop_back();
    refused(fewer, hresult::badParamCount, std::nullopt, "a missing argument");
  }
  // Also done for entries without parameters, outside the block above: a read or a plain method
  // called with one argument must be refused as well.
  std::vector<Variant> more = kind == kPut ? std::vector<Variant>{Variant(1), Variant(1)} : row.args;
  if (kind != kPut) more.push_back(Variant(1));
  refused(more, hresult::badParamCount, std::nullopt, "an extra argument");
  // Should one of the refused writes have taken effect after all, this keeps it from reaching the
  // next row.
  if (saved) h.put(m.id, *saved);
}

}  // namespace

// Prepares the files, makes the control and only then builds the table. It walks the transcription
// and not the table, so an entry that was never given a row is noticed, and the set of used keys
// shows the opposite case at the end.
TEST_F(MemberTable, EveryEntryByDispidAndByNameWithItsRefusals) {
  fx.dir = scratchDir("members");
  // The item bitmap file, the overlay and a configuration to read.
  {
    // An indexed picture with two colours, filled with index 1, so the file is a plain red square
    // of 16 by 16.
    QImage item(16, 16, QImage::Format_Indexed8);
    item.setColorTable({qRgb(0, 0, 0), qRgb(255, 0, 0)});
    item.fill(1);
    ASSERT_TRUE(item.save(QString::fromStdString(fx.dir + "item.bmp"), "BMP"));
    std::ofstream(fx.dir + "lines.zxq") << "KARTUVEL\r\nDATA\r\nLine\r\n-121.60,37.80\r\n-121.50,37.90\r\n";
    std::ofstream(fx.dir + "in.cfg") << "LSTATE=0\r\n";
  }
  c = makeControl();
  ASSERT_TRUE(c->window());
  defineRows();
  std::set<Key> used;
  for (const Transcription::Member& m : transcription().members) {
    std::vector<uint16_t> kinds;
    // A property is read before it is written, and any kind other than method or property counts
    // as read-only.
    if (m.kind == "method") kinds = {kMethod};
    else if (m.kind == "property") kinds = {kGet, kPut};
    else kinds = {kGet};
    for (uint16_t kind : kinds) {
      auto it = rows.find({m.id, kind});
      // Reports the gap and goes on, so that one run names every entry without a row.
      if (it == rows.end()) {
        ADD_FAILURE() << "no row for " << m.name << " (DISPID " << m.id << ", kind " << kind << ")";
        continue;
      }
      used.insert(it->first);
      runRow(m, kind, it->second);
      pumpEvents();
    }
  }
  for (const auto& [key, row] : rows) EXPECT_TRUE(used.count(key)) << "a row for DISPID " << key.first << " that no entry has";
  // Destroys the control inside the test body, before the fixture's teardown and while the handles
  // in fx are still registered.
  c.reset();
}
