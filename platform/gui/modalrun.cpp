#include "platform/gui/modalrun.h"

#include <QEventLoop>

#include <string>

#include "platform/gui/dialogtemplate.h"
#include "platform/gui/promptservice.h"
#include "platform/gui/window.h"

namespace platform {

void ModalRun::reset() {
  ended_ = false;
  code_ = 0;
}

int ModalRun::run(Window& window, const char* kind, int resourceId, const std::function<void()>& start,
                  const std::function<void(int id)>& press) {
  reset();
  modal_ = true;
  window.setWindowModality(Qt::ApplicationModal);
  start();
  if (!ended_) {
    window.show();
    waitOrAnswer(window, kind, resourceId, press);
  }
  modal_ = false;
  window.destroyWindow();  // hidden while still modal, so Qt lets go of it as a modal window
  window.setWindowModality(Qt::NonModal);
  return code_;
}

void ModalRun::waitOrAnswer(Window& window, const char* kind, int resourceId,
                            const std::function<void(int id)>& press) {
  PromptService& prompts = PromptService::instance();
  const QString title = window.windowTitle();
  if (!prompts.answersInAdvance()) {
    prompts.takeDialogAnswer(title, resourceId);  // history only
    QEventLoop loop;
    loop_ = &loop;
    loop.exec(QEventLoop::DialogExec);
    loop_ = nullptr;
    return;
  }
  if (auto answer = prompts.takeDialogAnswer(title, resourceId)) {
    if (answer->beforePress) answer->beforePress(window);
    if (!ended_) press(answer->button);
    if (!ended_) {
      prompts.recordFailure(std::string(kind) + " \"" + title.toStdString() + "\" did not end after button " +
                            std::to_string(answer->button));
    }
  }
  if (!ended_) {
    ended_ = true;
    code_ = kIdCancel;
  }
}

bool ModalRun::end(int code) {
  code_ = code;
  ended_ = true;
  if (loop_) {
    loop_->exit(code);
    return false;
  }
  return !modal_;
}

}  // namespace platform
