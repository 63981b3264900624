#include "autopilot/Chart.h"

#include "platform/render/Texture.h"

namespace bh {

bool WriteChart(const RunReport& run, const std::string& path, std::string& why) {
    Texture picture(8, 8);
    (void)run;
    return SavePicture(picture, path, &why);
}

}  // namespace bh
