// The fuzz targets as functions, so the test suite can replay inputs
// (the seed corpus and every input that ever failed) without libFuzzer.
#pragma once

#include <cstddef>
#include <cstdint>

int fuzz_convert_input(const uint8_t* data, size_t size);
int fuzz_options_input(const uint8_t* data, size_t size);
int fuzz_paths_input(const uint8_t* data, size_t size);
int fuzz_clean_input(const uint8_t* data, size_t size);
int fuzz_clean_paths_input(const uint8_t* data, size_t size);
int fuzz_records_input(const uint8_t* data, size_t size);
