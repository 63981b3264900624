/*
 * Keeps a list of event lines in memory and, when a path is set, appends each line to that file as
 * well.
 */
#include "platform/services/Analytics.h"

#include <fstream>

#include "platform/core/Log.h"

namespace bh {

void Analytics::Initialize() {
    // Repeated calls add no second "initialize" line.
    if (initialized_) return;
    initialized_ = true;
    Record("initialize");
}

void Analytics::NewProgressionEvent(ProgressionStatus status, const std::string& progression) {
    const char* s = status == ProgressionStatus::Start      ? "start"
                    : status == ProgressionStatus::Complete ? "complete"
                                                            : "fail";
    Record(std::string(s) + " " + progression);
}

void Analytics::Record(std::string line) {
    if (!path_.empty()) {
        // Opened and closed for each event, so a line does not wait in a buffer for later ones. A
        // failed open still leaves the event in memory.
        std::ofstream f(path_, std::ios::app);
        if (f)
            f << line << "\n";
        else
            log::Once("analytics:" + path_, log::Level::Warning,
                      "cannot append analytics events to " + path_);
    }
    events_.push_back(std::move(line));
}

}  // namespace bh
