#pragma once
// Every texture and atlas the GPU nodes draw with, by id: registered from the pipeline file and the
// library XML for one platform, loaded in groups (at most ten atlas loads at once), announced on the
// bus when a requested report is complete. One library per process (static state only).
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "tarnelle/externals/gpu/tnTextureAtlas.h"

namespace pugi {
class xml_node;
}
namespace zvp {
struct Image;
class DisplayObject;
namespace g2d {
class Node;
}
}  // namespace zvp
class tnSceneNode;
namespace tn {
class ITextureUploader;
class IFileReader;
}  // namespace tn
class zvTextureAtlasLoader;
class zvTextureLoader;

class tnGpuTextureLibrary {
public:
    tnGpuTextureLibrary() = delete;

    /// Put in front of every registered directory (the data path).
    static std::string absolutePath;
    /// Used when a registration gives an empty directory.
    static std::string _assetDirectory;
    /// Most atlas loads running at once.
    static int32_t queueLoadTextureLimit;

    /// An embedded picture and an embedded atlas description, made when the id is loaded.
    using ImageSource = std::function<zvp::Image()>;
    using TextSource = std::function<std::string()>;

    // ---- registration
    static void loadLibrary(const pugi::xml_node& pipeline, const pugi::xml_node& library, const std::string& platform,
                            bool test = false);
    static void addTextureAtlasPath(const std::string& path, const std::string& id, const std::string& directory = "",
                                    const std::string& extension = "png", double scale = -1, bool smoothing = false);
    static void addTexturePath(const std::string& path, const std::string& id, const std::string& directory = "",
                               const std::string& extension = "png", double scale = -1, bool smoothing = false);
    static void addEmbededTexture(ImageSource image, const std::string& id);
    static void addEmbededTextureAtlas(ImageSource image, TextSource description, const std::string& id,
                                       double scale = -1, bool smoothing = false);
    static void addTextureToGroup(const std::string& id, const std::string& group);

    // ---- loading and reports
    static void loadTexture(const std::string& id);
    static void loadTextureGroup(const std::string& group);
    static void unloadTexture(const std::string& id);
    static void unloadTextureGroup(const std::string& group);
    static void reportOnComplete(const std::string& reportID);
    static void checkCreationComplete();

    // ---- what is held
    /// The texture held under the id, or null; the pointer is valid until the id is unloaded.
    static const tn::Texture* getTexture(const std::string& id);
    /// The atlas held under the id, or null; a node may keep it (its GPU texture goes with the unload).
    static std::shared_ptr<const tn::TextureAtlas> getTextureAtlas(const std::string& id);
    static bool isLoaded(const std::string& id);
    /// Moves on whenever the set of held textures changes (one arrives, is replaced or unloaded,
    /// or the library is reset), never back: whoever asked isLoaded() may keep the answer while
    /// it stands still.
    static uint64_t heldGeneration();
    static bool shouldSmooth(const std::string& id);
    /// The atlas's sub-textures whose names begin with `prefix`, ordered by name; cached per atlas and
    /// prefix, so later calls give the same list. Null when the atlas is not held or nothing matches.
    static std::shared_ptr<const tn::SubTextureList> getAnimationSequence(const std::string& atlasID,
                                                                           const std::string& prefix);
    /// Holds a texture made from a drawing (the pixels of a drawn node or display object). A scale
    /// of -1 means the GPU scene's texture scale factor; a scale registered for the id wins.
    static void createTextureFromDrawable(const zvp::Image& drawing, const std::string& id, bool smooth = true,
                                          double scale = -1);
    /// The same from a drawing of a node (either tree) or a display object in its own space, in a
    /// picture of its own width and height.
    static void createTextureFromDrawable(tnSceneNode* node, const std::string& id, bool smooth = true,
                                          double scale = -1);
    static void createTextureFromDrawable(const std::shared_ptr<zvp::DisplayObject>& drawable, const std::string& id,
                                          bool smooth = true, double scale = -1);
    static void createTextureFromDrawable(const std::shared_ptr<zvp::g2d::Node>& drawable, const std::string& id,
                                          bool smooth = true, double scale = -1);
    /// Memory estimate of everything held, in MiB, rounded to the nearest whole number.
    static double vram();
    /// The number itself when a power of two, else the next one above; 1 for 0 and below; at most 2^30.
    static int32_t getNextPowerOfTwo(int32_t n);

    // ---- called by the loaders
    static void createAtlasFromLoader(zvTextureAtlasLoader* loader);
    static void createTextureFromLoader(zvTextureLoader* loader);
    static void onFileProgress(int32_t loaderNumber, int64_t loadedBytes, int64_t totalBytes);

    // ---- wiring: where pixels go and how files are read (defaults: memory textures, local files)
    static void setUploader(tn::ITextureUploader* uploader);
    static tn::ITextureUploader& uploader();
    static void setFileReader(tn::IFileReader* reader);
    static tn::IFileReader& fileReader();

    // ---- state, for the nodes and for checks
    static int64_t loadingCount();
    static int64_t loadedCount();
    static int64_t activeLoaderCount();
    static size_t waitingCount();
    static const std::string& pendingReport();
    static std::string atlasPath(const std::string& id);
    static std::string texturePath(const std::string& id);
    static std::string textureExtension(const std::string& id);
    /// The registered scale, or 0 when none above 0 was registered.
    static double textureScale(const std::string& id);
    static double textureMB(const std::string& id);
    static double loadedTexturesMB();
    static bool hasGroup(const std::string& group);
    static std::vector<std::string> groupMembers(const std::string& group);
    /// The memory estimate of a picture of that size, in MiB.
    static double estimateMB(int width, int height);

    /// Forgets everything (process reset between tests); textures are not disposed.
    static void resetForTests();
};
