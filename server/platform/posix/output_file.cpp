// POSIX output files behind the output-file seam.
#include "platform/output_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

namespace {

// Writes through one descriptor, which the object owns from construction and closes when
// destroyed. Both open functions hand it over already placed where writing goes on: at the start
// of an emptied file, or after the bytes already there.
class PosixOutputFile : public OutputFile {
  public:
    explicit PosixOutputFile(int fd) : fd_(fd) {}
    ~PosixOutputFile() override { ::close(fd_); }

    std::size_t write(const char* bytes, std::size_t length) override {
        std::size_t done = 0;
        while (done < length) {
            const ssize_t n = ::write(fd_, bytes + done, length - done);
            // A signal arrived before any byte was written, so the same range is tried again.
            if (n < 0 && errno == EINTR) continue;
            if (n <= 0) break;
            done += static_cast<std::size_t>(n);
        }
        return done;
    }

    bool truncate(std::uint64_t length) override {
        const auto at = static_cast<off_t>(length);
        // ftruncate leaves the write position alone; without the seek the next write would land
        // past the new end and leave a gap of zeros.
        return ::ftruncate(fd_, at) == 0 && ::lseek(fd_, at, SEEK_SET) == at;
    }

  private:
    int fd_;
};

}  // namespace

std::unique_ptr<OutputFile> createOutputFile(const char* path) {
    const int fd = ::open(path, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
    if (fd < 0) return nullptr;
    return std::make_unique<PosixOutputFile>(fd);
}

AppendedFile appendOutputFile(const char* path) {
    AppendedFile out;
    const int fd = ::open(path, O_RDWR | O_CREAT | O_CLOEXEC, 0666);
    if (fd < 0) return out;
    struct stat st {};
    // Stays a line feed when the file is empty, so that endsOnLineEnd comes out true.
    char last = '\n';
    if (::fstat(fd, &st) != 0 || (st.st_size > 0 && ::pread(fd, &last, 1, st.st_size - 1) != 1) ||
        ::lseek(fd, st.st_size, SEEK_SET) != st.st_size) {
        ::close(fd);
        return out;
    }
    out.file = std::make_unique<PosixOutputFile>(fd);
    out.length = static_cast<std::uint64_t>(st.st_size);
    out.endsOnLineEnd = last == '\n';
    return out;
}
