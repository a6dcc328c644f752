// The buffer sizes every case of the clean mode's case tables is cut into
// (0: the input whole), so that every state meets a buffer's end.
#pragma once

#include <cstddef>
#include <vector>

inline const std::vector<size_t> kChunkSizes = {1, 2, 3, 7, 255, 0};
