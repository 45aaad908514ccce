// POSIX output files behind the output-file seam.
#include "platform/output_file.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>

namespace {

class PosixOutputFile : public OutputFile {
  public:
    explicit PosixOutputFile(int fd) : fd_(fd) {}
    ~PosixOutputFile() override { ::close(fd_); }

    std::size_t write(const char* bytes, std::size_t length) override {
        std::size_t done = 0;
        while (done < length) {
            const ssize_t n = ::write(fd_, bytes + done, length - done);
            if (n < 0 && errno == EINTR) continue;
            if (n <= 0) break;
            done += static_cast<std::size_t>(n);
        }
        return done;
    }

    bool truncate(std::uint64_t length) override {
        const auto at = static_cast<off_t>(length);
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
