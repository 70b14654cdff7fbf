// Random calls into one map control: any DISPID of the interface (and some that are not), any
// kind of call, any number of arguments of any variant type (references, texts, currency, dates,
// huge and non-finite numbers, handles that name something or nothing). Members that open forms
// or read or write files are left out. Every call must return a code (a failure with error
// information), and the control must answer afterwards.
#include <QApplication>
#include <QImage>
#include <QWidget>

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "platform/comlite/control.h"
#include "platform/comlite/errorinfo.h"
#include "platform/comlite/handletable.h"
#include "platform/comlite/host.h"
#include "platform/comlite/server.h"
#include "platform/draw/dcpainter.h"
#include "platform/gui/promptservice.h"

using comlite::DispId;
using comlite::HResult;
using comlite::Variant;

namespace {

// Forms, printing, files, memory warnings, the route calculation (it prints on some flags) and
// the command words (FREEALL ends the control) stay out.
const std::set<DispId> kLeftOut = {1, 5, 6, 7, 8, 13, 97, 108, 109, 110, 111, 112, 113, 114, 122, 139, 140, 400, 800, -552};
constexpr DispId kUnderlayFile = 50;

class Input {
 public:
  Input(const uint8_t* d, size_t n) : d_(d), n_(n) {}
  bool empty() const { return n_ == 0; }
  uint8_t byte() {
    if (!n_) return 0;
    --n_;
    return *d_++;
  }
  template <typename T>
  T value() {
    T v{};
    uint8_t buf[sizeof(T)] = {};
    for (auto& b : buf) b = byte();
    std::memcpy(&v, buf, sizeof(T));
    return v;
  }
  std::string text() {
    const size_t len = std::min<size_t>(byte() + (byte() & 1 ? 256 : 0), n_);
    std::string s(reinterpret_cast<const char*>(d_), len);
    d_ += len;
    n_ -= len;
    return s;
  }

 private:
  const uint8_t* d_;
  size_t n_;
};

struct State {
  QWidget* host = nullptr;
  comlite::ComPtr<comlite::Dispatch> control;
  std::vector<DispId> ids;
  QImage image{64, 48, QImage::Format_RGB32};
  platform::PainterDc* dc = nullptr;
  comlite::ScopedHandle* dcHandle = nullptr;
  // Storage the references of one call point at.
  std::vector<double> doubles;
  std::vector<int32_t> ints;
  std::vector<Variant> variants;
  std::vector<std::string> texts;
};

State* g_state = nullptr;

Variant makeArgument(Input& in, State& s) {
  switch (in.byte() % 20) {
    case 0: return Variant();
    case 1: return Variant::null();
    case 2: return Variant::i2(in.value<int16_t>());
    case 3: return Variant::i4(in.value<int32_t>());
    case 4: return Variant::i8(in.value<int64_t>());
    case 5: return Variant::r4(in.value<float>());
    case 6: return Variant::r8(in.value<double>());
    case 7: return Variant::currency(in.value<int64_t>());
    case 8: return Variant::date(in.value<double>());
    case 9: return Variant(in.text());
    case 10: return Variant::boolean(in.byte() & 1);
    case 11: return Variant::error(comlite::hresult::paramNotFound);
    case 12: return Variant::ui4(in.value<uint32_t>());
    case 13: {  // a small number, the most common valid value
      const int8_t v = in.value<int8_t>();
      return Variant::i4(v);
    }
    case 14: {  // a coordinate near the synthetic city
      return Variant::r8(-121.75 + in.value<int8_t>() / 100.0);
    }
    case 15: return Variant::i4(int32_t(s.dcHandle->value()));
    case 16: {
      s.doubles.push_back(in.value<double>());
      return Variant::ref(&s.doubles.back());
    }
    case 17: {
      s.ints.push_back(in.value<int32_t>());
      return Variant::ref(&s.ints.back());
    }
    case 18: {
      s.variants.push_back(Variant(in.text()));
      return Variant::ref(&s.variants.back());
    }
    default: {
      const double special[] = {NAN, INFINITY, -INFINITY, 1e308, -1e308, 4.9e-324, 0.0, -0.0};
      return Variant::r8(special[in.byte() % 8]);
    }
  }
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
  const auto scratch = std::filesystem::temp_directory_path() / ("fuzz_vexel_dispatch-" + std::to_string(::getpid()));
  std::filesystem::create_directories(scratch);
  for (const char* v : {"XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_CACHE_HOME", "GEODREL40_CONFIG_DIR"})
    ::setenv(v, (scratch / v).c_str(), 1);
  ::setenv("GEODREL40_DATA_DIR", SYNTHETIC_DIR, 1);
  static int argc = 1;
  static char name[] = "fuzz_vexel_dispatch";
  static char* argv[] = {name, nullptr};
  new QApplication(argc, argv);
  platform::PromptService::instance().setTestMode(true);

  auto* s = new State;
  void* lib = nullptr;
  if (comlite::failed(comlite::loadServerLibrary(GEODREL40_PATH, &lib))) std::abort();
  auto entry = reinterpret_cast<comlite::GetClassObjectEntry>(comlite::serverEntry(lib, "DllGetClassObject"));
  const comlite::Guid clsid = comlite::Guid::literal("{B233AB88-B955-4F03-A280-81DB89239660}");
  comlite::ComPtr<comlite::ClassFactory> factory;
  if (!entry || comlite::failed(entry(&clsid, &comlite::ClassFactory::iid(), factory.putVoid()))) std::abort();
  if (comlite::failed(factory->createInstance(nullptr, comlite::Dispatch::iid(), s->control.putVoid()))) std::abort();
  const comlite::InterfaceDesc* desc = nullptr;
  if (comlite::failed(s->control->getTypeInfo(&desc))) std::abort();
  for (const auto& m : desc->members)
    if (!kLeftOut.count(m.id)) s->ids.push_back(m.id);
  s->ids.push_back(16);   // not assigned
  s->ids.push_back(12345);
  // The folders the searches read, then the control shown and painted once.
  for (DispId id : {46, 47, 48, 49}) comlite::putProperty(s->control.get(), id, Variant(std::string(SYNTHETIC_DIR)));
  s->host = new QWidget;
  s->host->resize(320, 240);
  auto ole = s->control.as<comlite::OleControl>();
  if (!ole || comlite::failed(ole->activate(s->host, QRect(0, 0, 320, 240)))) std::abort();
  s->host->show();
  for (int i = 0; i < 5; ++i) QApplication::processEvents();
  s->image.fill(Qt::white);
  s->dc = new platform::PainterDc(s->image);
  s->dcHandle = new comlite::ScopedHandle(comlite::HandleKind::DeviceContext, s->dc);
  g_state = s;
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  State& s = *g_state;
  Input in(data, size);
  for (int call = 0; call < 12 && !in.empty(); ++call) {
    const DispId id = s.ids[in.byte() % s.ids.size()];
    static const uint16_t kinds[] = {1, 2, 3, 4, 0, 8, 1, 2, 4, 1};
    const uint16_t kind = kinds[in.byte() % 10];
    const size_t count = in.byte() % 10;
    s.doubles.clear();
    s.ints.clear();
    s.variants.clear();
    s.doubles.reserve(count);
    s.ints.reserve(count);
    s.variants.reserve(count);
    std::vector<Variant> args;
    for (size_t i = 0; i < count; ++i) args.push_back(makeArgument(in, s));
    // The underlay file is read (and the configuration saved) when written: left out.
    if (id == kUnderlayFile && (kind & comlite::kInvokePropPut)) continue;
    comlite::clearErrorInfo();
    Variant result;
    uint32_t argError = 0;
    const HResult h = s.control->invoke(id, kind, args, &result, &argError);
    if (comlite::failed(h) && !comlite::takeErrorInfo()) std::abort();  // a failure always says why
    comlite::clearErrorInfo();
    platform::PromptService::instance().clearFailures();
  }
  QApplication::processEvents();
  // The control still answers.
  Variant v;
  std::vector<Variant> none;
  if (s.control->invoke(18, comlite::kInvokePropGet, none, &v, nullptr) != comlite::hresult::ok) std::abort();
  return 0;
}
