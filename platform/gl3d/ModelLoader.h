#pragma once
// Model files in the Wavefront OBJ text form (positions, normals, faces of three or more corners,
// "o"/"g" starting a new part, "usemtl" naming a flat colour as 0xRRGGBB, optionally followed by
// the highlight's strength and shininess): each part becomes a mesh under one node. Faces without
// normals get the face normal.
#include <memory>
#include <string>
#include <string_view>

#include "platform/gl3d/Scene3D.h"

namespace zvp::gl3d {

/// Fills `into` with the meshes of the model text; false with the reason on malformed input (the
/// node then holds what was read before the fault).
bool parseModel(std::string_view text, Object3D& into, std::string* error = nullptr);
/// Reads a model file into a new node; null with the reason when the file cannot be read or parsed.
std::shared_ptr<Object3D> loadModel(const std::string& path, std::string* error = nullptr);

}  // namespace zvp::gl3d
