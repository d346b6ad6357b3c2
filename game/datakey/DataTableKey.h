#pragma once
// The key byte of the enciphered data tables, given by the build (target kv_data_key), so the
// loaders and the content generator always agree on it.
#include <kv/base/Win32Types.h>

#ifndef KV_DATA_TABLE_KEY
#error "link kv_data_key: it defines the data-table key"
#endif

// The key only obscures the shipped tables from casual editing; it is no secret and guards nothing.
constexpr BYTE kDataTableKey = static_cast<BYTE>(KV_DATA_TABLE_KEY);
static_assert(KV_DATA_TABLE_KEY >= 1 && KV_DATA_TABLE_KEY <= 255, "the key is one non-zero byte");
