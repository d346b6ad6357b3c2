/*
 * Defined here, where zlib.h completes z_stream_s for make_unique and unique_ptr's deleter.
 */
#include "patcher/common/ZipStreamState.h"

#include <zlib.h>

CZipStreamState::CZipStreamState() : m_pStream(std::make_unique<z_stream_s>()) {}

CZipStreamState::~CZipStreamState() = default;
