// A deadline for reads that must never block (a named pipe, a device): past it, the test program
// ends with a failure instead of hanging; the deadline says "does not hang" only, it times nothing.
#pragma once

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <future>
#include <memory>
#include <thread>

template <class F> auto SansBlocage(F f, std::chrono::seconds delai = std::chrono::seconds(60)) {
    auto tache = std::make_shared<std::packaged_task<decltype(f())()>>(std::move(f));
    auto futur = tache->get_future();
    std::thread([tache] { (*tache)(); }).detach();
    if (futur.wait_for(delai) != std::future_status::ready) {
        ADD_FAILURE() << "the read blocks";
        std::_Exit(1);
    }
    return futur.get();
}
