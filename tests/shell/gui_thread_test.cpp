/*
 * Checks that work handed over from another thread runs on the GUI thread, and that it is refused
 * after shutdown has been marked.
 */
#include "app/gui_thread.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QThread>
#include <QTimer>
#include <thread>

namespace tavrel::shell {
namespace {

TEST(RunOnGui, CarriesWorkToTheGuiThreadAndDropsItOnceShuttingDown) {
    int argc = 1;
    char name[] = "gui_thread_test";
    char* argv[] = {name, nullptr};
    QCoreApplication app(argc, argv);
    set_gui_context(&app);

    QThread* ran_on = nullptr;
    bool ran = false;
    std::thread worker([&] {
        // This call has to return before quit is posted, so the loop cannot end while the work is
        // still waiting.
        ran = run_on_gui([&] { ran_on = QThread::currentThread(); });
        post_to_gui([] { QCoreApplication::quit(); });
    });
    app.exec();
    // The join comes before the results are read, as the worker writes them without a lock.
    worker.join();
    EXPECT_TRUE(ran);
    EXPECT_EQ(ran_on, app.thread());

    // The loop has ended: a caller must not wait for it forever.
    mark_shutting_down();
    // Starts as true, so the false expected below must come from the call itself.
    bool ran_after = true;
    std::thread late([&] { ran_after = run_on_gui([] {}); });
    late.join();
    EXPECT_FALSE(ran_after);
    EXPECT_TRUE(run_on_gui([] {})) << "on the GUI thread itself work still runs directly";
}

}  // namespace
}  // namespace tavrel::shell
