#pragma once
// The analytics service, in process: it records initialisation and progression events in
// memory and, when given a file, appends them there one line each ("start World01").

#include <string>
#include <vector>

#include "platform/core/Scene.h"

namespace bh {

enum class ProgressionStatus { Start, Complete, Fail };

class Analytics : public SceneService {
  public:
    // path: a file to append events to; empty keeps them in memory only.
    explicit Analytics(std::string path = {}) : path_(std::move(path)) {}
    void Initialize();
    bool initialized() const { return initialized_; }
    void NewProgressionEvent(ProgressionStatus status, const std::string& progression);
    const std::vector<std::string>& Events() const { return events_; }

  private:
    void Record(std::string line);
    std::string path_;
    bool initialized_ = false;
    std::vector<std::string> events_;
};

}  // namespace bh
