/*
 * Checks the steps from a tray snapshot to what is shown: status text, menu entries, menu edits,
 * the redraw decision and the badge drawn on the icon. No runtime or Supervisor is needed, as the
 * functions are called with plain values and their results compared. Menus and edits are first
 * turned into text by the describe overloads, so that a failure shows the whole difference. The
 * badge test works out the geometry on its own and holds the drawing against it.
 */
#include "shell/tray/status_badge.hpp"
#include "shell/tray/tray_image.hpp"
#include "shell/tray/tray_menu.hpp"
#include "shell/tray/tray_state.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>

namespace pelkrow {
namespace {

TEST(TrayStatus, TextsAndStatusLine) {
  // The paused suffix shows only with clear and needs-you; the other two states leave it out even
  // when all_paused is set. The largest count, 2^64 - 1, must print in full, which rules out a
  // narrower or signed type on the way.
  struct Case {
    TrayState state;
    bool all_paused;
    std::string line;
  };
  const std::vector<Case> cases = {
      {TrayState::not_running(), false, "Supervisor not running"},
      {TrayState::not_running(), true, "Supervisor not running"},
      {TrayState::clear(), false, "Nothing needs you"},
      {TrayState::clear(), true, "Nothing needs you \u00b7 workers paused"},
      {TrayState::needs_you(1), false, "1 item needs you"},
      {TrayState::needs_you(3), true, "3 items need you \u00b7 workers paused"},
      {TrayState::needs_you(18446744073709551615ull), false, "18446744073709551615 items need you"},
      {TrayState::all_stopped(), true, "Everything is stopped: nothing runs"},
  };
  for (const auto& c : cases) {
    TraySnapshot snapshot{c.state, c.all_paused, true};
    EXPECT_EQ(tray_status_line(snapshot), c.line);
    EXPECT_EQ(tray_tooltip(snapshot), "Pelkrow: " + c.line);
  }
}

// Gives one line for an item, as id|text|on or off, and --- for a separator.
std::string describe(const TrayMenu& menu) {
  std::string out;
  for (const auto& item : menu) {
    if (item.separator()) {
      out += "---\n";
      continue;
    }
    out += item.id + "|" + item.text + "|" + (item.enabled ? "on" : "off") + "\n";
  }
  return out;
}

TEST(TrayStatus, MenuFollowsTheSnapshot) {
  EXPECT_EQ(describe(build_tray_menu({TrayState::not_running(), false, true})),
            "tray-status|Supervisor not running|off\n---\n"
            "tray-open|Open Pelkrow|on\n"
            "tray-inbox|Open the inbox|off\n---\n"
            "tray-pause|Pause all agents (each finishes its step)|off\n"
            "tray-stop-all|Stop all agents|off\n---\n"
            "tray-quit|Quit Pelkrow|on\n");
  EXPECT_EQ(describe(build_tray_menu({TrayState::needs_you(3), true, false})),
            "tray-status|3 items need you \u00b7 workers paused|off\n---\n"
            "tray-open|Open Pelkrow|on\n"
            "tray-inbox|Open the inbox (3)|on\n---\n"
            "tray-resume|Resume all agents|on\n"
            "tray-stop-all|Stop all agents|on\n---\n"
            "tray-quit|Quit Pelkrow|on\n");
  // With everything stopped the inbox stays enabled, and resume and start again can both be
  // offered because pausing and stopping are separate switches.
  EXPECT_EQ(describe(build_tray_menu({TrayState::all_stopped(), true, true})),
            "tray-status|Everything is stopped: nothing runs|off\n---\n"
            "tray-open|Open Pelkrow|on\n"
            "tray-inbox|Open the inbox|on\n---\n"
            "tray-resume|Resume all agents|on\n"
            "tray-start|Start again|on\n---\n"
            "tray-quit|Quit Pelkrow|on\n");
}

// One character for each menu position: a dot keeps, u updates in place, R replaces. "rebuild"
// means that no edit list was given, as the menus differ in length.
std::string describe(const std::optional<std::vector<TrayMenuEdit>>& edits) {
  if (!edits) return "rebuild";
  std::string out;
  for (auto edit : *edits)
    out += edit == TrayMenuEdit::Keep ? '.' : edit == TrayMenuEdit::Update ? 'u' : 'R';
  return out;
}

// Every menu the tray shows has the same entries in the same places, so a
// poll changes items in place and only an item that becomes another (pause
// and resume, stop all and start again) is put anew.
TEST(TrayStatus, MenuEditsKeepTheItemsThatStay) {
  const auto menu = [](TrayState state, bool paused) {
    return build_tray_menu({state, paused, true});
  };
  struct Case {
    TrayMenu shown, next;
    std::string edits;
  };
  // Positions count from 0: status is 0, inbox 3, pause or resume 5, stop or start 6. From not
  // running to six pending, all four keep their ids but change text or become enabled, giving
  // u..u.uu.. with no R.
  const std::vector<Case> cases = {
      {menu(TrayState::clear(), false), menu(TrayState::clear(), false), "........."},
      // The count comes, changes and goes: status and inbox change in place.
      {menu(TrayState::not_running(), false), menu(TrayState::needs_you(6), false), "u..u.uu.."},
      {menu(TrayState::needs_you(6), false), menu(TrayState::needs_you(7), false), "u..u....."},
      {menu(TrayState::needs_you(1), false), menu(TrayState::clear(), false), "u..u....."},
      {menu(TrayState::clear(), false), menu(TrayState::clear(), true), "u....R..."},
      {menu(TrayState::clear(), false), menu(TrayState::all_stopped(), false), "u.....R.."},
      {menu(TrayState::clear(), false), {}, "rebuild"},
      {{}, menu(TrayState::clear(), false), "rebuild"},
      // A separator where an item was, and the other way round.
      {{{"a", "A", true}, {}}, {{}, {"a", "A", true}}, "RR"},
  };
  for (std::size_t i = 0; i < cases.size(); ++i)
    EXPECT_EQ(describe(tray_menu_edits(cases[i].shown, cases[i].next)), cases[i].edits) << i;
}

TEST(TrayStatus, RedrawOnlyWhenWhatIsShownChanged) {
  struct Case {
    TraySnapshot shown, next;
    bool changed;
  };
  // Each member of the snapshot matters by itself, including the count within one state and the
  // window's visibility, which the menu does not use.
  const std::vector<Case> cases = {
      {{TrayState::clear(), false, true}, {TrayState::clear(), false, true}, false},
      {{TrayState::needs_you(2), false, true}, {TrayState::needs_you(3), false, true}, true},
      {{TrayState::needs_you(2), false, true}, {TrayState::needs_you(2), false, true}, false},
      {{TrayState::clear(), false, true}, {TrayState::clear(), false, false}, true},
      {{TrayState::clear(), false, true}, {TrayState::clear(), true, true}, true},
      {{TrayState::clear(), false, true}, {TrayState::all_stopped(), false, true}, true},
      {{TrayState::not_running(), false, true}, {TrayState::clear(), false, true}, true},
  };
  for (std::size_t i = 0; i < cases.size(); ++i)
    EXPECT_EQ(tray_snapshot_changed(cases[i].shown, cases[i].next), cases[i].changed) << i;
}

std::array<std::uint8_t, 4> pixel(const TrayImage& image, std::uint32_t x, std::uint32_t y) {
  const std::size_t at = (std::size_t(y) * image.width + x) * 4;
  return {image.pixels[at], image.pixels[at + 1], image.pixels[at + 2], image.pixels[at + 3]};
}

TEST(TrayBadge, DiscAndTransparentRingOn32By32) {
  // Four different channel values make swapped channels visible, and the alpha of 200 tells an
  // untouched pixel from the ring, where alpha is 0.
  TrayImage image{32, 32, std::vector<std::uint8_t>(32 * 32 * 4)};
  for (std::size_t i = 0; i < image.pixels.size(); i += 4) {
    image.pixels[i] = 10;
    image.pixels[i + 1] = 20;
    image.pixels[i + 2] = 30;
    image.pixels[i + 3] = 200;
  }
  const BadgeColour amber = tray_badge_colour(TrayState::needs_you(1));
  const TrayImage out = draw_status_badge(image, amber);

  EXPECT_EQ(pixel(out, 25, 25), amber);
  EXPECT_EQ(pixel(out, 0, 0), (std::array<std::uint8_t, 4>{10, 20, 30, 200}));
  EXPECT_EQ(pixel(image, 25, 25)[3], 200);  // the input is left alone

  // Every pixel falls in exactly one of disc, ring and outside.
  const float r = 0.18f * 32, c = 32 - r - 0.5f;
  // On 32 pixels r is 5.76 and c is 25.74, so c + r = 31.5: the disc just fits inside the right
  // and bottom edges, while the ring, out to 7.26, is partly cut off there.
  int ring = 0, disc = 0;
  for (std::uint32_t y = 0; y < 32; ++y)
    for (std::uint32_t x = 0; x < 32; ++x) {
      // Distance is taken from the pixel's centre, hence the half.
      const float d = std::hypot(x + 0.5f - c, y + 0.5f - c);
      const auto got = pixel(out, x, y);
      if (d <= r) {
        EXPECT_EQ(got, amber) << x << "," << y;
        ++disc;
      } else if (d <= r + 1.5f) {
        // The ring keeps its colour bytes and loses only its alpha.
        EXPECT_EQ(got, (std::array<std::uint8_t, 4>{10, 20, 30, 0})) << x << "," << y;
        ++ring;
      } else {
        EXPECT_EQ(got, pixel(image, x, y)) << x << "," << y;
      }
    }
  // Both counts come from the test's own geometry: the disc's area is about 104 pixels, and the
  // bounds show that the loop did meet both regions.
  EXPECT_GT(ring, 20);
  EXPECT_GT(disc, 90);

  // An image with no width or no height has no pixel to draw on and comes back unchanged.
  for (TrayImage empty : {TrayImage{0, 32, {}}, TrayImage{32, 0, {}}, TrayImage{}})
    EXPECT_EQ(draw_status_badge(empty, amber), empty);
}

TEST(TrayImage, BuiltInFigureDecodesAndBadBytesFallBackToTransparent) {
  const TrayImage base = tray_base_image();
  ASSERT_EQ(base.width, 32u);
  ASSERT_EQ(base.height, 32u);
  ASSERT_EQ(base.pixels.size(), 4096u);
  EXPECT_EQ(pixel(base, 0, 0), (std::array<std::uint8_t, 4>{0, 0, 0, 0}));
  EXPECT_EQ(pixel(base, 12, 12), (std::array<std::uint8_t, 4>{95, 212, 154, 255}));

  const TrayImage grey = tray_icon_image(TrayState::not_running());
  EXPECT_EQ(pixel(grey, 25, 25), (std::array<std::uint8_t, 4>{138, 143, 152, 255}));

  // The built-in bytes and the committed file must decode alike. A missing or broken file gives no
  // image, which also differs from base, so it fails here too.
  std::ifstream file(PELKROW_TRAY_FIGURE_FILE, std::ios::binary);
  const std::vector<std::uint8_t> committed{std::istreambuf_iterator<char>(file), {}};
  EXPECT_EQ(decode_png_rgba(committed), base) << "run assets/make_tray_figure.py";

  const std::uint8_t not_png[] = {0x89, 'P', 'N', 'G', 0, 1, 2, 3};
  EXPECT_FALSE(decode_png_rgba(not_png));
  EXPECT_FALSE(decode_png_rgba({}));
  const TrayImage fallback = decode_tray_image(not_png);
  EXPECT_EQ(fallback, (TrayImage{32, 32, std::vector<std::uint8_t>(4096, 0)}));
}

}  // namespace
}  // namespace pelkrow
