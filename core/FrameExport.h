#pragma once
#include "core/CaptureFile.h"
#include "frames/FrameOptions.h"
#include "pcapng/CPcapngFrameWriter.h"
#include "records/ComRecord.h"

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

// The ports records were taken on, as pcapng interfaces: each record's
// first and second interface (and its own port) in the order they first
// appear, with the device the port opens now and the line given.
std::vector<SPcapngPort> FrameExportPorts(std::span<const ComRecord> records,
                                          const SerialLineParams& line);

// The system clock's time of a loaded capture's start: the file was written
// just after its last record, so its modification time (microseconds since
// the Unix epoch) less that record's time since start.
int64_t LoadedRunStartMicros(int64_t llFileMicros, std::span<const ComRecord> records,
                             int64_t llFrequency);

// Writes the frames of records (built and read with options, flushed at the
// end) as one pcapng section to the file strPath, which is made or
// replaced: one interface per port, each frame at llRunStartMicros plus its
// time since start. A FIFO with no reader is refused (ENXIO), never waited
// for. On failure error says where (Open, or Write for a write or the
// close) and why, and a regular file written in part is removed, so no file
// claims to hold the capture. nPackets: the frames written.
bool ExportFramesFile(const std::string& strPath, std::span<const ComRecord> records,
                      const FrameOptions& options, std::string_view strApplication,
                      std::span<const SPcapngPort> ports, int64_t llRunStartMicros,
                      uint64_t& nPackets, CCaptureFileError& error);
