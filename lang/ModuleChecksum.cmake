# cmake -DMODULE=<file> -P ModuleChecksum.cmake
# Appends the checksum line the loader checks to a module rcc has just
# written: the SHA-256 of every byte before it, in hex.
file(SHA256 ${MODULE} _sum)
file(APPEND ${MODULE} "\nvomar-module-sha256 ${_sum}\n")
