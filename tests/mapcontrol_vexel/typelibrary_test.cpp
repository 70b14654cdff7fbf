// The control's identity as hosts see it: the type library compared row by row with the
// transcription, the registration keys the library writes for itself, its toolbox picture, the
// listing of `regserver -t`, and creation after unregistering.
#include <cstdio>
#include <filesystem>
#include <set>

#include "platform/comlite/errorinfo.h"
#include "platform/comlite/host.h"
#include "platform/comlite/registrykeys.h"
#include "platform/core/settings.h"
#include "vexelhost.h"

using namespace vexeltest;
using comlite::Guid;
using comlite::MemberKind;

namespace {

// The transcription writes "-" where a method or event gives no result, so an Empty type must turn
// into the same text before the two can be compared as strings.
std::string typeOf(comlite::VarType type, const std::string& typeName) {
  if (type == comlite::VarType::Empty) return "-";
  return comlite::declaredTypeText(type, typeName);
}

// The status stays -1 when the process could not be started, so a check for 0 fails in that case
// too.
struct CommandRun {
  int status = -1;
  std::string output;
};

// Standard error is folded into the output, so when the exit status is wrong the assertion message
// shows what the tool complained about.
CommandRun regserver(const std::string& args) {
  CommandRun r;
  FILE* p = ::popen((std::string(REGSERVER_PATH) + " " + args + " 2>&1").c_str(), "r");
  if (!p) return r;
  char buf[4096];
  size_t n;
  while ((n = std::fread(buf, 1, sizeof buf, p)) > 0) r.output.append(buf, n);
  // The pipe is read to its end before this call, which then waits for the process to finish. It
  // returns a wait status, not an exit code: an exit with 3 has to be unpacked by WEXITSTATUS, and
  // that macro only has meaning after a normal exit. A process ended by a signal reports -1.
  const int st = ::pclose(p);
  r.status = WIFEXITED(st) ? WEXITSTATUS(st) : -1;
  return r;
}

// Absolute and free of symbolic links, the form the registration keys are expected to hold. The
// call throws when the library file does not exist.
std::string canonicalLibrary() { return std::filesystem::canonical(libraryPath()).string(); }

}  // namespace

// The ASSERT checks on sizes guard the loops that follow, which index both sides with one counter.
// The EXPECT checks inside them let a single run list all differing rows.
TEST_F(VexelTest, TypeLibraryEqualsTheTranscription) {
  const comlite::TypeLibraryDesc* lib = nullptr;
  ASSERT_EQ(comlite::serverTypeLibrary(libraryPath(), &lib), comlite::hresult::ok) << errorText();
  const Transcription& t = transcription();
  // A transcription file that cannot be opened gives an empty transcription without an error.
  // Stopping here also keeps the locale conversion below from throwing on an empty string.
  ASSERT_EQ(t.members.size(), 142u) << "the transcription was not read";
  EXPECT_EQ(lib->name, t.library);
  EXPECT_EQ(lib->versionText(), t.version);
  // The transcription holds the locale in hexadecimal: "409", for instance, would read as 1033.
  EXPECT_EQ(lib->locale, std::stoul(t.locale, nullptr, 16));
  EXPECT_EQ(lib->help, t.help);
  EXPECT_TRUE(lib->describesControls);
  EXPECT_EQ(lib->libid, Guid::literal(vexel::kLibraryId));

  ASSERT_EQ(lib->interfaces.size(), 2u);
  const comlite::InterfaceDesc& iv = lib->interfaces[0];
  EXPECT_EQ(iv.name, "IVexel");
  EXPECT_EQ(iv.iid, Guid::literal(vexel::kInterfaceId));
  EXPECT_EQ(iv.kind, comlite::InterfaceDesc::Kind::Dual);
  EXPECT_TRUE(iv.hidden);
  const auto counts = iv.entryCounts();
  // The 142 rows split into 76 methods and 66 properties. All 66 can be read but only 56 written,
  // which leaves 10 read-only ones.
  EXPECT_EQ(counts.methods, 76);
  EXPECT_EQ(counts.reads, 66);
  EXPECT_EQ(counts.writes, 56);

  // Row by row in interface order: DISPID, name, kind, parameters with their types, result or
  // property type, hidden flag.
  ASSERT_EQ(iv.members.size(), t.members.size());
  for (size_t i = 0; i < t.members.size(); ++i) {
    const Transcription::Member& want = t.members[i];
    const comlite::MemberDesc& got = iv.members[i];
    // The row number counts member rows from 1. It is not the line number in the transcription
    // file, which also has comments and rows of other kinds.
    SCOPED_TRACE("row " + std::to_string(i + 1) + " " + want.name);
    EXPECT_EQ(got.id, want.id);
    EXPECT_EQ(got.name, want.name);
    // These words must match the first column of the transcription exactly, since the check below
    // compares text. Any kind that is neither a method nor a property counts as "readonly".
    const char* kind = got.kind == MemberKind::Method ? "method" : got.kind == MemberKind::Property ? "property" : "readonly";
    EXPECT_EQ(kind, want.kind);
    // Fatal on purpose: with fewer parameters than expected, the loop below would index past the
    // end of the control's list.
    ASSERT_EQ(got.params.size(), want.params.size());
    for (size_t p = 0; p < want.params.size(); ++p) {
      EXPECT_EQ(got.params[p].name, want.params[p].name);
      EXPECT_EQ(typeOf(got.params[p].type, got.params[p].typeName), want.params[p].type) << got.params[p].name;
      // The transcription has no column for these two flags, so the rule is fixed here: no member
      // takes an optional or by-reference parameter.
      EXPECT_FALSE(got.params[p].optional);
      EXPECT_FALSE(got.params[p].byRef);
    }
    EXPECT_EQ(typeOf(got.type, got.typeName), want.type);
    EXPECT_EQ(got.hidden, want.hidden);
  }
  // These ids are gaps in the numbering. A new member that takes one of them fails here even if
  // its own row was added to the transcription.
  for (comlite::DispId id : t.unassigned) EXPECT_EQ(iv.find(id), nullptr) << "DISPID " << id << " is not assigned";

  const comlite::InterfaceDesc& ev = lib->interfaces[1];
  EXPECT_EQ(ev.name, "IVexelEvents");
  EXPECT_EQ(ev.iid, Guid::literal(vexel::kEventsId));
  EXPECT_EQ(ev.kind, comlite::InterfaceDesc::Kind::DispatchOnly);
  ASSERT_EQ(ev.members.size(), t.events.size());
  for (size_t i = 0; i < t.events.size(); ++i) {
    SCOPED_TRACE(t.events[i].name);
    EXPECT_EQ(ev.members[i].id, t.events[i].id);
    EXPECT_EQ(ev.members[i].name, t.events[i].name);
    // Transcribed events have no result column, so the expected type is the same for each of them.
    EXPECT_EQ(ev.members[i].type, comlite::VarType::Empty);
    ASSERT_EQ(ev.members[i].params.size(), t.events[i].params.size());
    for (size_t p = 0; p < t.events[i].params.size(); ++p) {
      EXPECT_EQ(ev.members[i].params[p].name, t.events[i].params[p].name);
      EXPECT_EQ(typeOf(ev.members[i].params[p].type, ev.members[i].params[p].typeName), t.events[i].params[p].type);
    }
  }

  ASSERT_EQ(lib->classes.size(), 1u);
  EXPECT_EQ(lib->classes[0].name, t.coclass);
  EXPECT_EQ(lib->classes[0].clsid, Guid::literal(vexel::kClassId));
  EXPECT_TRUE(lib->classes[0].control);
  EXPECT_EQ(lib->classes[0].defaultInterface, t.defaultInterface);
  EXPECT_EQ(lib->classes[0].defaultSource, t.defaultSource);

  ASSERT_EQ(lib->enums.size(), t.enums.size());
  for (size_t i = 0; i < t.enums.size(); ++i) {
    // Each transcribed enum is a pair: the name first, then its list of value names and numbers.
    // Comparing the lists whole also catches a missing, extra or reordered value.
    EXPECT_EQ(lib->enums[i].name, t.enums[i].first);
    EXPECT_EQ(lib->enums[i].values, t.enums[i].second) << t.enums[i].first;
  }

  // A created control answers with the same description.
  HostedControl c;
  ASSERT_EQ(c.created(), comlite::hresult::ok) << errorText();
  const comlite::InterfaceDesc* own = nullptr;
  ASSERT_EQ(c.dispatch()->getTypeInfo(&own), comlite::hresult::ok);
  EXPECT_EQ(own->name, "IVexel");
  // The rows were compared above, so the name and the count are enough to recognise the same
  // interface.
  EXPECT_EQ(own->members.size(), iv.members.size());
}

TEST_F(VexelTest, NamesAnswerWithoutRegardToCaseAndUnassignedDispidsAreNotFound) {
  HostedControl c;
  ASSERT_EQ(c.created(), comlite::hresult::ok) << errorText();
  for (const Transcription::Member& m : transcription().members) {
    std::vector<comlite::DispId> ids;
    EXPECT_EQ(c.dispatch()->getIdsOfNames({swapCase(m.name)}, ids), comlite::hresult::ok) << m.name;
    // If the lookup failed and left the list empty, at() throws and ends the test instead of
    // reading past the end.
    EXPECT_EQ(ids.at(0), m.id) << m.name;
  }
  std::vector<comlite::DispId> ids;
  EXPECT_EQ(c.dispatch()->getIdsOfNames({"NoSuchMember"}, ids), comlite::hresult::unknownName);
  for (comlite::DispId id : transcription().unassigned) {
    // Each unassigned id is tried as a method, a read and a write, because an id could be refused
    // for one kind of call and accepted for another.
    for (uint16_t kind : {comlite::kInvokeMethod, comlite::kInvokePropGet, comlite::kInvokePropPut}) {
      std::vector<comlite::Variant> args;
      // A write carries one value, so the call is well formed and the unknown id is what remains
      // to be refused.
      if (kind == comlite::kInvokePropPut) args.push_back(1);
      EXPECT_EQ(c.call(id, kind, args), comlite::hresult::memberNotFound) << "DISPID " << id;
      // HostedControl::call clears the error information before invoking, so text found here was
      // set by this very call.
      EXPECT_NE(errorText(), "") << "DISPID " << id;
    }
  }
}

// The steps depend on their order: register with the tool, check the keys, the picture and the
// listing, then unregister, watch creation fail, and register again so that a control can be
// created once more.
TEST_F(VexelTest, RegistrationWritesTheControlsKeysAndCreatingAfterUnregisteringFails) {
  const CommandRun reg = regserver(canonicalLibrary());
  ASSERT_EQ(reg.status, 0) << reg.output;
  const std::string key = comlite::keys::classKey(Guid::literal(vexel::kClassId));
  // An absent value reads as "<missing>", so a failed comparison shows the difference between a
  // value that was never written and one with the wrong text.
  auto value = [](const std::string& k, const std::string& name = "") {
    return platform::Settings::currentUser(k).readString(name).value_or("<missing>");
  };
  EXPECT_EQ(value(key), "Geodrel40 street-map control");
  const std::string server = value(key + "\\InprocServer32");
  EXPECT_EQ(server, canonicalLibrary());
  EXPECT_EQ(server.front(), '/') << "the server is named by its absolute path";
  EXPECT_FALSE(platform::Settings::currentUser(key + "\\InprocServer32").readString("ThreadingModel"))
      << "no threading model is registered";
  EXPECT_EQ(value(key + "\\ProgID"), "Geodrel40.Vexel");
  EXPECT_EQ(value(comlite::keys::progIdKey("Geodrel40.Vexel") + "\\Clsid"), Guid::literal(vexel::kClassId).toString());
  EXPECT_EQ(value(key + "\\Version"), "4.0");
  EXPECT_EQ(value(key + "\\TypeLib"), Guid::literal(vexel::kLibraryId).toString());
  EXPECT_EQ(value(key + "\\MiscStatus"), "0");
  EXPECT_EQ(value(key + "\\MiscStatus\\1"), "205201");
  // The number after the comma is the same resource number that is loaded from the library below.
  EXPECT_EQ(value(key + "\\ToolboxBitmap32"), canonicalLibrary() + ",401");
  EXPECT_TRUE(platform::Settings::currentUser(key + "\\Control").exists());
  EXPECT_EQ(value(key + "\\Verb\\0"), "Properties,0,2");
  const char* pages[4] = {vexel::kPageScreenId, vexel::kPagePathsId, vexel::kPageOverlaysId, vexel::kPageUnderlayId};
  // The order of the array matters, because the index gives the expected name: entry 0 must be
  // "TPropertyPage1 property page" and entry 3 "TPropertyPage4 property page".
  for (int i = 0; i < 4; ++i) {
    const std::string page = comlite::keys::classKey(Guid::literal(pages[i]));
    EXPECT_EQ(value(page), "TPropertyPage" + std::to_string(i + 1) + " property page");
    EXPECT_EQ(value(page + "\\InprocServer32"), canonicalLibrary());
  }
  // The fourth page shares its value with the event interface: one is a class, the other an
  // interface, and both keys stand.
  EXPECT_EQ(value(comlite::keys::interfaceKey(Guid::literal(vexel::kEventsId))), "IVexelEvents");

  // The toolbox picture 401: 16 by 16 in at most 16 colours, all of them standard colours.
  std::vector<uint32_t> px;
  int32_t w = 0, h = 0;
  ASSERT_EQ(comlite::serverBitmapResource(canonicalLibrary(), 401, px, w, h), comlite::hresult::ok) << errorText();
  EXPECT_EQ(w, 16);
  EXPECT_EQ(h, 16);
  const std::set<uint32_t> standard = {0x000000, 0x800000, 0x008000, 0x808000, 0x000080, 0x800080, 0x008080, 0xC0C0C0,
                                       0x808080, 0xFF0000, 0x00FF00, 0xFFFF00, 0x0000FF, 0xFF00FF, 0x00FFFF, 0xFFFFFF};
  // The set reduces the pixels to their distinct colours, so its size is the number of colours in
  // use.
  const std::set<uint32_t> used(px.begin(), px.end());
  EXPECT_LE(used.size(), 16u);
  EXPECT_GE(used.size(), 4u) << "a picture, not a blank";
  for (uint32_t c : used) EXPECT_TRUE(standard.count(c)) << std::hex << c;
  // A resource number that the library does not hold must be refused as an invalid argument.
  EXPECT_EQ(comlite::serverBitmapResource(canonicalLibrary(), 402, px, w, h), comlite::hresult::invalidArgument);
  // The failure above was expected; its error text must not turn up in the message of a later
  // check.
  comlite::clearErrorInfo();

  const CommandRun listing = regserver("-t " + canonicalLibrary());
  ASSERT_EQ(listing.status, 0) << listing.output;
  // A property that can be read and written counts as two entries: 76 methods + 66 reads + 56
  // writes = 198, though the interface has only 142 members.
  EXPECT_NE(listing.output.find("entries 198: 76 methods, 66 property reads, 56 property writes"), std::string::npos);
  EXPECT_NE(listing.output.find("dispinterface IVexelEvents"), std::string::npos);
  EXPECT_NE(listing.output.find("events 15"), std::string::npos);
  EXPECT_NE(listing.output.find("coclass Vexel"), std::string::npos);

  const CommandRun unreg = regserver("-u " + canonicalLibrary());
  ASSERT_EQ(unreg.status, 0) << unreg.output;
  EXPECT_FALSE(platform::Settings::currentUser(key).exists());
  // A failed creation does not throw. The constructor keeps the result and returns before it
  // connects the event sink, so the object can still be asked for the code.
  HostedControl gone;
  EXPECT_EQ(gone.created(), comlite::hresult::classNotRegistered);
  EXPECT_NE(comlite::describe(gone.created()).find("not registered"), std::string::npos);
  // By program id only some failure is required, while creation by class id above must give
  // exactly classNotRegistered.
  HostedControl byName("Geodrel40.Vexel");
  EXPECT_TRUE(comlite::failed(byName.created()));
  comlite::clearErrorInfo();
  // The lookup now fails, so this really registers the library. Creating by program id afterwards
  // shows that the name leads to the class again, not only the class id.
  ensureRegistered();
  HostedControl again("Geodrel40.Vexel");
  EXPECT_EQ(again.created(), comlite::hresult::ok) << errorText();
}
