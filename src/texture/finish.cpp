/*
 * Allocates finishes, each owned by the caller alone.
 */
#include "texture/finish.h"

namespace zorvex {

std::unique_ptr<Finish> create_finish()
{
    return std::make_unique<Finish>();
}

std::unique_ptr<Finish> copy_finish(const Finish* finish)
{
    // Fields are plain numbers, so copies share nothing.
    return finish == nullptr ? nullptr : std::make_unique<Finish>(*finish);
}

}  // namespace zorvex
