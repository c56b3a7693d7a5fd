#pragma once

// The glTF parser as the model loader uses it: it reads files only through the loader's gate
// and hands pictures to the game's decoder, so its own file access and image code stay out.
// Every file that includes the parser includes it through here, so all see one configuration.
#define TINYGLTF_NO_STB_IMAGE
#define TINYGLTF_NO_STB_IMAGE_WRITE
#define TINYGLTF_NO_EXTERNAL_IMAGE
#define TINYGLTF_NO_FS
#include <tiny_gltf.h>
