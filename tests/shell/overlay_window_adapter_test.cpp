#include "overlay/overlay_window_adapter.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QWidget>
#include <memory>
#include <thread>

#include "app/gui_thread.h"

namespace tavrel::shell {
namespace {

class NoStyling : public OverlayStyling {
public:
    void show_passive(QWidget& overlay) override { overlay.show(); }
    void keep_on_top(QWidget&) override {}
    void set_click_through(QWidget&, bool) override {}
    bool stands_at(QWidget&, Point) override { return *standing; }
    void put_up(QWidget&) override { ++*times_put_up; }

    // Scripted: whether the window system has put the window up yet.
    std::shared_ptr<bool> standing = std::make_shared<bool>(true);
    std::shared_ptr<int> times_put_up = std::make_shared<int>(0);
};

// What a thread other than the GUI thread is told about the window.
struct Answers {
    bool exists = false;
    std::optional<bool> visible;
    std::optional<Point> position;
    std::optional<Size> size;
    WindowHandle handle = 0;
};

Answers ask_from_another_thread(OverlayWindow& window) {
    Answers answers;
    std::thread asker([&] {
        answers = Answers{window.exists(), window.is_visible(), window.outer_position(), window.outer_size(),
                          window.native_handle()};
    });
    asker.join();
    return answers;
}

class OverlayWindowAdapterTest : public testing::Test {
protected:
    static void SetUpTestSuite() {
        qputenv("QT_QPA_PLATFORM", "offscreen");
        static int argc = 1;
        static char name[] = "overlay_window_adapter_test";
        static char* argv[] = {name, nullptr};
        app_ = new QApplication(argc, argv);
        set_gui_context(app_);
    }
    static void TearDownTestSuite() {
        delete app_;
        app_ = nullptr;
    }

    // Lets the platform's geometry reports arrive, for at most five seconds.
    template <typename Done>
    static bool pump_until(Done done) {
        QElapsedTimer timer;
        timer.start();
        while (!done() && timer.elapsed() < 5000) QApplication::processEvents(QEventLoop::AllEvents, 20);
        return done();
    }

    static inline QApplication* app_ = nullptr;
    std::unique_ptr<QWidget> window_ = std::make_unique<QWidget>();
    std::unique_ptr<NoStyling> styling_ = std::make_unique<NoStyling>();
    std::shared_ptr<bool> standing_ = styling_->standing;
    std::shared_ptr<int> times_put_up_ = styling_->times_put_up;
    OverlayWindowAdapter adapter_{window_.get(), std::move(styling_)};
};

TEST_F(OverlayWindowAdapterTest, AnotherThreadSeesChangesMadeThroughTheAdapterShownOrHidden) {
    window_->winId();
    adapter_.set_size({320, 240});
    adapter_.set_position({40, 50});
    Answers hidden = ask_from_another_thread(adapter_);
    EXPECT_TRUE(hidden.exists);
    EXPECT_EQ(hidden.visible, false);
    EXPECT_EQ(hidden.position, (Point{40, 50})) << "a move while hidden raises no event";
    EXPECT_EQ(hidden.size, (Size{320, 240}));
    EXPECT_EQ(hidden.handle, static_cast<WindowHandle>(window_->winId()));

    adapter_.show_passive();
    adapter_.set_position({70, 80});
    Answers shown = ask_from_another_thread(adapter_);
    EXPECT_EQ(shown.visible, true);
    EXPECT_EQ(shown.position, (Point{70, 80}));

    adapter_.hide();
    EXPECT_EQ(ask_from_another_thread(adapter_).visible, false);
}

TEST_F(OverlayWindowAdapterTest, AShownWindowHasNoPositionUntilItIsPutUp) {
    window_->winId();
    adapter_.set_size({320, 240});
    adapter_.set_position({40, 50});
    *standing_ = false;
    adapter_.show_passive();
    Answers shown = ask_from_another_thread(adapter_);
    EXPECT_EQ(shown.visible, true);
    EXPECT_EQ(shown.position, std::nullopt) << "a place the window manager passes through is no place";
    EXPECT_EQ(shown.size, (Size{320, 240})) << "its size is known";
    EXPECT_EQ(*times_put_up_, 0);

    *standing_ = true;
    EXPECT_TRUE(pump_until([&] {
        return ask_from_another_thread(adapter_).position == Point{40, 50};
    })) << "known once put up, with no event of the window";
    EXPECT_EQ(*times_put_up_, 1) << "the styling hears of it once";

    // Hidden, a window has the place Qt keeps for it, put up or not.
    *standing_ = false;
    adapter_.hide();
    adapter_.set_position({60, 70});
    EXPECT_EQ(ask_from_another_thread(adapter_).position, (Point{60, 70}));
}

TEST_F(OverlayWindowAdapterTest, AnotherThreadSeesTheWindowMovedAndShownByOthers) {
    window_->show();
    window_->setGeometry(200, 150, 300, 200);
    ASSERT_TRUE(pump_until([&] {
        const Answers answers = ask_from_another_thread(adapter_);
        return answers.position == Point{200, 150} && answers.size == Size{300, 200};
    }));
    EXPECT_EQ(ask_from_another_thread(adapter_).visible, true);
    window_->hide();
    EXPECT_EQ(ask_from_another_thread(adapter_).visible, false);
}

TEST_F(OverlayWindowAdapterTest, AGoneWindowHasNoAnswers) {
    window_.reset();
    const Answers gone = ask_from_another_thread(adapter_);
    EXPECT_FALSE(gone.exists);
    EXPECT_EQ(gone.visible, std::nullopt);
    EXPECT_EQ(gone.position, std::nullopt);
    EXPECT_EQ(gone.size, std::nullopt);
    EXPECT_EQ(gone.handle, 0u);
}

}  // namespace
}  // namespace tavrel::shell
