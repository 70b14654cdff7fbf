// A control the server cannot make: the host's factory call fails with the reason, and the user
// sees the reason in a message box; a control that is made shows nothing.
#include <gtest/gtest.h>

#include <stdexcept>

#include "mapcontrol/control/creationfailure.h"
#include "platform/comlite/errorinfo.h"
#include "widgettest.h"

namespace {

using comlite::ClassEntry;
using comlite::ClassFactory;
using comlite::ComPtr;
using comlite::Guid;
using comlite::Unknown;
namespace hresult = comlite::hresult;

class Plain : public comlite::ComObject<Unknown> {};

// The factory of a one-class server whose class is made by `make`, through the real comlite
// factory; the result of createInstance.
comlite::HResult createThrough(ClassEntry::Creator make) {
  ClassEntry entry;
  entry.clsid = Guid::literal("{0BADC0DE-0000-4000-8000-000000004201}");
  entry.name = "Vexel";
  entry.create = mapcontrol::showingCreationFailures(std::move(make), "Vexel");
  comlite::ServerModule module(comlite::TypeLibraryDesc{}, {entry});
  ComPtr<ClassFactory> factory;
  EXPECT_EQ(module.getClassObject(entry.clsid, ClassFactory::iid(), factory.putVoid()), hresult::ok);
  ComPtr<Unknown> object;
  return factory->createInstance(nullptr, Unknown::iid(), object.putVoid());
}

TEST(CreationFailure, IsTheFactorysFailureAndTheUsersMessage) {
  widgettest::ensureApp();
  widgettest::Prompts prompts;
  prompts.service().queue(platform::PromptAnswer::messageButton(platform::kIdOk, "the map engine did not start"));
  EXPECT_EQ(createThrough([](comlite::LiveCount*) -> ComPtr<Unknown> {
              throw std::runtime_error("the map engine did not start");
            }),
            hresult::unexpected);
  const auto info = comlite::takeErrorInfo();
  ASSERT_TRUE(info);
  EXPECT_NE(info->description.find("the map engine did not start"), std::string::npos) << info->description;

  prompts.service().queue(platform::PromptAnswer::messageButton(platform::kIdOk, "Creating Vexel failed"));
  EXPECT_EQ(createThrough([](comlite::LiveCount*) { return ComPtr<Unknown>(); }), hresult::unexpected);

  // A control that is made shows no box (an unexpected one fails the test).
  EXPECT_EQ(createThrough(comlite::creatorOf<Plain>()), hresult::ok);
}

}  // namespace
