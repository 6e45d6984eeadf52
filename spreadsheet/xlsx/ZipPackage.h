#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

typedef struct zip zip_t;

namespace spreadsheet::xlsx {

// A zip package held in memory, read part by part. Every byte inflated from the package counts against one
// budget, so a zip bomb stops with an Error after a bounded amount of work instead of filling memory or disk.
class ZipPackage {
public:
    static constexpr uint64_t kDefaultBudget = uint64_t{2} << 30; // 2 GiB of inflated data per package

    // Throws Error when the bytes are not a readable zip archive. The bytes must outlive the package.
    explicit ZipPackage(std::string_view bytes, uint64_t budget = kDefaultBudget);
    ~ZipPackage();
    ZipPackage(const ZipPackage&) = delete;
    ZipPackage& operator=(const ZipPackage&) = delete;

    // True when the package holds the part (names compared without regard to case, as packages do).
    bool has(std::string_view partName) const;
    // Streams the inflated part to `sink` in chunks. Throws Error on a missing part, a corrupt entry (CRC) or an
    // exhausted budget.
    void stream(std::string_view partName, const std::function<void(const char*, size_t)>& sink);
    // The whole part as one string, at most `limit` bytes (Error beyond it). For small parts only.
    std::string readAll(std::string_view partName, size_t limit);

private:
    zip_t* m_zip = nullptr;
    uint64_t m_budget;
};

} // namespace spreadsheet::xlsx
