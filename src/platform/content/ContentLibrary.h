#pragma once
// The content library: materials, pictures and templates loaded from content files, and the
// loader that builds a level's objects into a scene. The file format is described in
// content/README.md.
//
// Templates live in a scene of their own that is never stepped; their roots hang below one
// inactive holder, so nothing in a template ever wakes. Scene::Instantiate copies them into the
// game scene. Materials and pictures are assets owned here; copies of templates share them, and
// handles to them read as gone once the library is destroyed, so the library outlives the game
// scene.
//
// Errors: a load returns one error text naming the file, the object path, the component, the
// field and what was expected, e.g.
//   content/levels/default/level.json: World/Island 2/Ground 3: component Ground: field "Free":
//   expected a bool, got "yes"
// After a failed load the library holds whatever was loaded before the fault; the game stops
// there, so nothing is rolled back.

#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/content/ComponentRegistry.h"
#include "platform/core/Log.h"  // DisplayPath, for the messages of content errors
#include "platform/core/Scene.h"
#include "platform/render/Material.h"
#include "platform/render/Texture.h"

namespace bh {

struct LoadResult {
    std::string error;                 // empty when the load succeeded
    std::vector<GameObject*> objects;  // the top-level objects a level load placed in the scene
    bool ok() const { return error.empty(); }
    explicit operator bool() const { return ok(); }
};

// An error text as one line of bounded length: control characters (a newline in a name read from
// a file) and bytes that are no UTF-8 are written as \xNN, and a text beyond 1000 characters is cut.
std::string OneLineError(std::string text);

class ContentLibrary {
  public:
    // The registry must outlive the library.
    explicit ContentLibrary(const ComponentRegistry& registry);
    ~ContentLibrary();
    ContentLibrary(const ContentLibrary&) = delete;
    ContentLibrary& operator=(const ContentLibrary&) = delete;

    // ---- loading ----
    // Every *.json file below `root` outside its levels/ folder, in path order. All files are read
    // before any template is built, so templates may refer to templates of any other file.
    LoadResult LoadDirectory(const std::filesystem::path& root);
    // One file of materials and templates.
    LoadResult LoadFile(const std::filesystem::path& file);
    // A level: `level` is a level file or a directory holding level.json. Its materials and
    // templates join the library; its objects are built into `scene` below `parent` (null: as
    // roots). Objects wake only once the whole level is built, with every field set.
    LoadResult LoadLevel(const std::filesystem::path& level, Scene& scene, GameObject* parent = nullptr);
    // A file's text from memory. `fileName` names it in errors and anchors relative picture
    // names. Objects are allowed only when a scene is given.
    LoadResult LoadText(std::string_view text, const std::string& fileName, Scene* scene = nullptr,
                        GameObject* parent = nullptr);

    // ---- look-up ----
    GameObject* FindTemplate(std::string_view name) const;
    std::vector<std::string> TemplateNames() const;  // in the order they were defined
    Material* FindMaterial(std::string_view name) const;
    // Reads a picture file once and keeps it; later calls for the same file return the same
    // texture. Null on failure, with the reason in `error`.
    Texture* LoadPicture(const std::filesystem::path& file, std::string* error = nullptr);
    // An asset made in code (tests, tools). A material of the same name is replaced.
    Material& AddMaterial(std::unique_ptr<Material> material);

    Scene& TemplateScene();
    const ComponentRegistry& Registry() const;

    struct Impl;

  private:
    std::unique_ptr<Impl> impl_;
};

// Keeps a registry and a library alive exactly as long as the scene that uses their templates,
// materials and pictures (services go after the scene's objects), and lets game code find them:
//
//   auto& content = scene.AddService<ContentService>();
//   RegisterGameComponents(content.registry());
//   LoadResult r = content.library().LoadDirectory(contentDir);
class ContentService : public SceneService {
  public:
    ContentService() : library_(registry_) {}
    ComponentRegistry& registry() { return registry_; }
    ContentLibrary& library() { return library_; }

  private:
    ComponentRegistry registry_;  // before the library, which refers to it
    ContentLibrary library_;
};

}  // namespace bh
