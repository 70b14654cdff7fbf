/*
 * Embeds the map control in a Qt widget, drives it through its dispatch interface and records the
 * events it sends back. The fixture prepares the application, the prompts, the data and
 * configuration folders and the registration; only then can a control be created, given its data
 * paths, activated and painted. Reads, writes and method calls share one function that clears the
 * thread's error information first, so a failure message belongs to the call that failed. The
 * expected type library is parsed from a tab-separated file on first use and then shared by the
 * tests.
 */
#include "vexelhost.h"

#include <QApplication>
#include <QMouseEvent>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "../mapcontrol/widgettest.h"
#include "platform/comlite/errorinfo.h"
#include "platform/comlite/host.h"
#include "platform/core/files.h"

namespace vexeltest {

using comlite::DispId;
using comlite::HResult;
using comlite::Variant;

std::string libraryPath() { return GEODREL40_PATH; }
std::string syntheticDir() { return std::string(PROJECT_BINARY_DIR) + "/mapdata/synthetic/"; }
std::string syntheticIndexDir() { return std::string(PROJECT_BINARY_DIR) + "/mapdata/synthetic-index/"; }

// The folder is emptied on each call, so a second call with the same name deletes what the first
// one's user wrote. Without a cache folder it falls back to the system's temporary folder.
std::string scratchDir(const std::string& name) {
  auto cache = platform::userFolder(platform::UserFolder::Cache, "vexel_conformance");
  std::filesystem::path p = (cache ? *cache : std::filesystem::temp_directory_path()) / name;
  std::filesystem::remove_all(p);
  std::filesystem::create_directories(p);
  return p.string() + "/";
}

void ensureRegistered() {
  comlite::ClassRegistration reg;
  // Being registered is not enough: the entry must name this build's library, or the tests would
  // load another copy. In that case the library is registered anew.
  if (comlite::succeeded(comlite::lookUpClass(vexel::kClassId, reg)) && reg.libraryPath == libraryPath()) return;
  comlite::clearErrorInfo();
  // A fatal assertion leaves only this function. The caller goes on, and notices through the
  // result of creating a control.
  ASSERT_EQ(comlite::registerServerLibrary(libraryPath(), false), comlite::hresult::ok) << errorText();
}

std::vector<DispId> EventSink::ids() const {
  std::vector<DispId> out;
  for (const Call& c : calls) out.push_back(c.id);
  return out;
}

// Keeps the order of arrival and repeated ids, so a test can compare the whole sequence.
std::vector<DispId> EventSink::steadyIds() const {
  std::vector<DispId> out;
  for (const Call& c : calls)
    if (c.id != vexel::event::MouseMove && c.id != vexel::event::Status) out.push_back(c.id);
  return out;
}

int EventSink::count(DispId id) const {
  int n = 0;
  for (const Call& c : calls) n += c.id == id ? 1 : 0;
  return n;
}

void* EventSink::findInterface(const comlite::Guid& iid) {
  // The event interface is dispatch-only and has no functions of its own, so a request for its id
  // is answered with the plain Dispatch pointer. Other ids go to the base class.
  if (iid == comlite::Guid::literal(vexel::kEventsId)) return static_cast<comlite::Dispatch*>(this);
  return ComObject::findInterface(iid);
}

HostedControl::HostedControl(std::string_view id, int width, int height, bool userMode)
    : host_(std::make_unique<QWidget>()), sink_(comlite::makeObject<EventSink>()) {
  host_->resize(width, height);
  container_ = std::make_unique<comlite::ControlContainer>(host_.get());
  // Set before create, so that the control can already see design mode while it is being created.
  // For user mode the container's own default is left alone.
  if (!userMode) container_->setAmbient(comlite::kAmbientUserMode, Variant(false));
  created_ = container_->create(id);
  // The sink stays unconnected after a failed creation, and created() tells the caller why.
  if (comlite::failed(created_)) return;
  const HResult h = container_->connectEvents(sink_.get(), comlite::Guid::literal(vexel::kEventsId));
  EXPECT_EQ(h, comlite::hresult::ok) << errorText();
}

HostedControl::~HostedControl() {
  // The container goes before the widget it was built on. The sink is a member and outlives this
  // body, so events sent during closing still have a receiver. The last pump carries out deletions
  // that Qt has put off.
  container_->close();
  container_.reset();
  host_.reset();
  pumpEvents();
}

// The cast also gives null when the control has no widget or one of another class, so callers have
// to test the result.
platform::Window* HostedControl::window() const {
  comlite::OleControl* c = container_->control();
  return c ? dynamic_cast<platform::Window*>(c->widget()) : nullptr;
}

void HostedControl::setDataPaths() {
  using namespace vexel::dispid;
  put(Path_states, syntheticDir());
  put(Path_data1, syntheticIndexDir());
  put(Path_data2, syntheticDir());
  put(Path_data3, syntheticIndexDir());
}

void HostedControl::showAndPaint() {
  ASSERT_EQ(container_->activate(QRect(QPoint(0, 0), host_->size())), comlite::hresult::ok) << errorText();
  host_->show();
  // The window is looked up anew on each round, because it may not exist until events have run.
  // One finished paint cycle is enough.
  ASSERT_TRUE(pumpUntil([&] { return window() && window()->paintCycles() > 0; })) << "the control never painted";
}

// The arguments are taken by value because invoke wants a list it may change; such changes stay in
// this copy and do not reach the caller.
HResult HostedControl::call(DispId id, uint16_t kind, std::vector<Variant> args, Variant* result, uint32_t* argError) {
  comlite::clearErrorInfo();
  return dispatch()->invoke(id, kind, args, result, argError);
}

// A failed read is recorded but does not stop the test, and the caller gets the variant as the
// call left it.
Variant HostedControl::get(DispId id) {
  Variant v;
  const HResult h = call(id, comlite::kInvokePropGet, {}, &v);
  EXPECT_EQ(h, comlite::hresult::ok) << "reading DISPID " << id << ": " << errorText();
  return v;
}

void HostedControl::put(DispId id, Variant value) {
  const HResult h = call(id, comlite::kInvokePropPut, {std::move(value)});
  EXPECT_EQ(h, comlite::hresult::ok) << "writing DISPID " << id << ": " << errorText();
}

Variant HostedControl::method(DispId id, std::vector<Variant> args) {
  Variant v;
  const HResult h = call(id, comlite::kInvokeMethod, std::move(args), &v);
  EXPECT_EQ(h, comlite::hresult::ok) << "calling DISPID " << id << ": " << errorText();
  return v;
}

namespace {

// Starts with one empty piece, so the result is never empty and its first element can be used
// unchecked. Empty pieces are kept, which holds the columns in place: "a,,b" split at commas gives
// "a", "" and "b".
std::vector<std::string> splitBy(const std::string& s, char sep) {
  std::vector<std::string> out(1);
  for (char c : s) {
    if (c == sep) out.emplace_back();
    else out.back() += c;
  }
  return out;
}

// Turns "x:Long y:Long" into two parameters, x and y, both of type Long. "-" or an empty column
// means there are none.
std::vector<Transcription::Param> params(const std::string& text) {
  std::vector<Transcription::Param> out;
  if (text == "-" || text.empty()) return out;
  for (const std::string& p : splitBy(text, ' ')) {
    const size_t colon = p.find(':');
    out.push_back({p.substr(0, colon), p.substr(colon + 1)});
  }
  return out;
}

// Rows are stored in file order, which the type library test relies on when it compares by index.
// Rows of an unknown kind are skipped, and a number that cannot be parsed throws.
Transcription readTranscription() {
  Transcription t;
  std::ifstream in(std::string(PROJECT_SOURCE_DIR) + "/tests/mapcontrol_vexel/typelibrary.tsv");
  std::string line;
  while (std::getline(in, line)) {
    if (line.empty() || line[0] == '#') continue;
    const std::vector<std::string> f = splitBy(line, '\t');
    const std::string& kind = f[0];
    if (kind == "library") {
      t.library = f[1];
      t.version = f[2];
      t.locale = f[3];
      t.help = f[4];
    } else if (kind == "method" || kind == "property" || kind == "readonly") {
      Transcription::Member m;
      m.kind = kind;
      m.id = std::stoi(f[1]);
      m.name = f[2];
      m.params = params(f[3]);
      m.type = f[4];
      // The sixth column is optional, so the size is checked before it is read.
      m.hidden = f.size() > 5 && f[5] == "hidden";
      t.members.push_back(m);
    } else if (kind == "event") {
      t.events.push_back({std::stoi(f[1]), f[2], params(f[3])});
    } else if (kind == "coclass") {
      t.coclass = f[1];
      t.defaultInterface = f[2];
      t.defaultSource = f[3];
    } else if (kind == "enum") {
      std::vector<std::pair<std::string, int32_t>> values;
      // The values stand in one column as name=number pairs: "A=0 B=-1" gives A with 0 and B with
      // -1.
      for (const std::string& v : splitBy(f[2], ' ')) {
        const size_t eq = v.find('=');
        values.emplace_back(v.substr(0, eq), std::stoi(v.substr(eq + 1)));
      }
      t.enums.emplace_back(f[1], values);
    } else if (kind == "unassigned") {
      for (const std::string& v : splitBy(f[1], ' ')) t.unassigned.push_back(std::stoi(v));
    }
  }
  return t;
}

}  // namespace

const Transcription& transcription() {
  // Read on the first call only. The reference stays valid until the program ends, so tests may
  // keep it.
  static const Transcription t = readTranscription();
  return t;
}

// Flips ASCII letters only; digits and underscores pass through unchanged.
std::string swapCase(const std::string& name) {
  std::string out = name;
  for (char& c : out) {
    if (c >= 'a' && c <= 'z') c = char(c - 'a' + 'A');
    else if (c >= 'A' && c <= 'Z') c = char(c - 'A' + 'a');
  }
  return out;
}

std::string errorText() {
  auto info = comlite::takeErrorInfo();
  return info ? info->description : std::string();
}

void VexelTest::SetUp() {
  widgettest::ensureApp();
  // A prompt text passed to this handler becomes a test failure, so an unexpected question does
  // not go unnoticed.
  prompts_ = std::make_unique<platform::ScopedTestPrompts>([](const std::string& text) { ADD_FAILURE() << text; });
  // The test's name goes into its configuration folder's name, which keeps the folders of
  // differently named tests apart.
  const std::string name = ::testing::UnitTest::GetInstance()->current_test_info()->name();
  ::setenv("GEODREL40_DATA_DIR", syntheticDir().c_str(), 1);
  // Each test writes its configuration files (and reads none of another test's).
  ::setenv("GEODREL40_CONFIG_DIR", scratchDir(name + "-config").c_str(), 1);
  ensureRegistered();
}

void VexelTest::TearDown() {
  // Pending events run while the prompt handler is still in place, so a late prompt is reported
  // against this test.
  pumpEvents();
  prompts_.reset();
}

std::unique_ptr<HostedControl> VexelTest::makeControl(int width, int height) {
  auto c = std::make_unique<HostedControl>(vexel::kClassId, width, height);
  EXPECT_EQ(c->created(), comlite::hresult::ok) << errorText();
  // A failed control is returned rather than null, so the caller can still ask for its result.
  if (comlite::failed(c->created())) return c;
  c->setDataPaths();
  c->showAndPaint();
  // The first load read the data folder's configuration, which names folders of its own: the
  // host sets its folders again, as a host that keeps its own paths does.
  c->setDataPaths();
  pumpEvents();
  // Events from loading and the first paint are dropped; what the sink holds afterwards was caused
  // by the test itself.
  c->sink().clear();
  return c;
}

// The answer only waits in a queue, so call this before the step that opens the dialog.
void VexelTest::answerDialog(int button, std::function<void(platform::Window&)> before) {
  platform::PromptService::instance().queue(platform::PromptAnswer::dialogButton(button, std::move(before)));
}

void VexelTest::answerMessage(int button) {
  platform::PromptService::instance().queue(platform::PromptAnswer::messageButton(button));
}

bool pumpUntil(const std::function<bool()>& done, int realMs) { return widgettest::pumpUntil(done, realMs); }

void pumpEvents() {
  // Handling one event can post others, so several passes are made. Deferred deletions are sent
  // separately, because processEvents does not carry them out when no event loop is running.
  for (int i = 0; i < 3; ++i) QApplication::processEvents(QEventLoop::AllEvents);
  QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

// The position is in the widget's own coordinates, and the handler has run by the time this
// returns. By Qt's convention `held` includes the button on a press and leaves it out on a
// release.
void mouse(QWidget* w, QEvent::Type type, QPoint at, Qt::MouseButton button, Qt::MouseButtons held,
           Qt::KeyboardModifiers mods) {
  const QPointF local(at);
  QMouseEvent e(type, local, w->mapToGlobal(local), button, held, mods);
  QCoreApplication::sendEvent(w, &e);
}

}  // namespace vexeltest
