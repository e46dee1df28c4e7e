#include "preview/preview_server.h"

#include <dlfcn.h>
#include <limits.h>
#include <unistd.h>

#include <mutex>

#include "preview/preview_events.h"
#include "preview/preview_png.h"

namespace zorvex {

namespace {

// The run's feed as the module's threads read it.
class Feed_Source final : public Preview_Source {
   public:
    explicit Feed_Source(Preview_Feed& feed) : feed_(feed) {}

    bool add_viewer() override { return feed_.add_viewer(MAX_PREVIEW_VIEWERS); }
    void remove_viewer() override { feed_.remove_viewer(); }
    bool next_events(Viewer_Cursor& cursor, std::chrono::milliseconds wait, std::string& text) override
    {
        Feed_View view;
        if (!feed_.take(cursor, view, wait)) return false;
        text = view_events(view);
        return true;
    }
    std::string picture_png() override
    {
        const std::lock_guard<std::mutex> lock(picture_mutex_);
        if (picture_png_.empty()) {
            std::vector<unsigned char> rgb;
            int width = 0, height = 0;
            if (feed_.finished_picture(rgb, width, height)) picture_png_ = png_of_picture(rgb, width, height);
        }
        return picture_png_;
    }
    void close() { feed_.close(); }

   private:
    Preview_Feed& feed_;
    std::mutex picture_mutex_;
    std::string picture_png_;  // encoded once, on the first request after the render
};

// The directory of the running program, from the kernel (not from argv or the
// environment); empty when it cannot be read.
std::string program_directory()
{
    char path[PATH_MAX];
    const ssize_t length = readlink("/proc/self/exe", path, sizeof path);
    if (length <= 0 || length == static_cast<ssize_t>(sizeof path)) return "";
    const std::string program(path, static_cast<std::size_t>(length));
    return program.substr(0, program.rfind('/'));
}

// The module beside the program (a build directory, or a program copied together with
// its module), else the one make install puts in the library directory. Both are fixed
// places relative to the program: never a path from the environment, the scene or the
// working directory.
std::string preview_module_path()
{
    const std::string directory = program_directory();
    const std::string beside = directory + "/" + ZORVEX_PREVIEW_MODULE;
    const std::string installed = directory + "/" + ZORVEX_PREVIEW_MODULE_INSTALLED;
    if (access(beside.c_str(), F_OK) != 0 && access(installed.c_str(), F_OK) == 0) return installed;
    return beside;
}

// The loader's last error less the file's name it starts with.
std::string loader_reason(const std::string& module)
{
    const char* error = dlerror();
    std::string reason = error ? error : "unknown reason";
    if (reason.rfind(module + ": ", 0) == 0) reason.erase(0, module.size() + 2);
    return reason;
}

}  // namespace

struct Preview_Server::Parts {
    Parts(Preview_Feed& feed, std::string token_in) : source(feed), token(std::move(token_in)) {}

    Feed_Source source;
    const std::string token;
    std::unique_ptr<Preview_Service> service;
};

Preview_Server::Preview_Server(Preview_Feed& feed, std::string token)
    : parts_(std::make_unique<Parts>(feed, std::move(token)))
{
}

Preview_Server::~Preview_Server()
{
    stop();
}

bool Preview_Server::load(std::string& module, std::string& why)
{
    module = preview_module_path();
    // The module stays loaded to the process's end: the server's code is in it until
    // the server is destroyed, and the sanitizers' reports need its names.
    void* handle = dlopen(module.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!handle) {
        why = loader_reason(module);
        return false;
    }
    const auto make = reinterpret_cast<Make_Preview_Service>(dlsym(handle, MAKE_PREVIEW_SERVICE));
    if (!make) {
        why = loader_reason(module);
        return false;
    }
    parts_->service.reset(make(parts_->source, parts_->token));
    return true;
}

bool Preview_Server::start(const std::string& address, int port, std::string& why)
{
    return parts_->service->start(address, port, why);
}

int Preview_Server::port() const
{
    return parts_->service ? parts_->service->port() : 0;
}

void Preview_Server::stop()
{
    if (!parts_->service) return;
    parts_->source.close();
    parts_->service->stop();
    parts_->service.reset();
}

}  // namespace zorvex
