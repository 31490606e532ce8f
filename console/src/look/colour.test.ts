import { describe, expect, it } from "vitest";
import { classNames, contrastRatio, ensureContrast, hexToRgb, mixColours } from "./colour";

describe("hexToRgb", () => {
  it.each([
    ["#fff", [255, 255, 255]],
    ["0aF", [0, 170, 255]],
    ["#0E0F11", [14, 15, 17]],
    ["e8e8ea", [232, 232, 234]],
  ])("reads %s", (colour, rgb) => {
    expect(hexToRgb(colour)).toEqual(rgb);
  });

  it.each(["", "#", "#ff", "#ffff", "#fffffff", "#ffffff00", "#ggg", "red", " #fff", "#fff "])(
    "refuses %j",
    (colour) => {
      expect(() => hexToRgb(colour)).toThrow(`Not a hex colour: ${colour}`);
    },
  );
});

describe("colour arithmetic", () => {
  it("mixes channel by channel, clamping t and rounding halves up", () => {
    expect(mixColours("#000000", "#ffffff", 0.5)).toBe("#808080"); // 127.5 → 128
    expect(mixColours("#102030", "#FFFFFF", -1)).toBe("#102030");
    expect(mixColours("#102030", "#fff", 2)).toBe("#ffffff");
  });

  it("gives WCAG contrast ratios", () => {
    expect(contrastRatio("#000", "#fff")).toBeCloseTo(21, 5);
    expect(contrastRatio("#777", "#777")).toBe(1);
  });

  it("keeps a colour that already contrasts and moves one that does not", () => {
    expect(ensureContrast("#FFFFFF", ["#000000"], 4.5, "#ffffff")).toBe("#ffffff");
    const moved = ensureContrast("#777777", ["#ffffff"], 4.5, "#000000");
    expect(moved).not.toBe("#777777");
    expect(contrastRatio(moved, "#ffffff")).toBeGreaterThanOrEqual(4.5);
    // It is the first of the 50 steps that is enough.
    const step = Array.from({ length: 51 }, (_, i) => mixColours("#777777", "#000000", i / 50)).indexOf(moved);
    expect(step).toBeGreaterThan(0);
    expect(contrastRatio(mixColours("#777777", "#000000", (step - 1) / 50), "#ffffff")).toBeLessThan(4.5);
  });

  it("falls back to the far colour when nothing reaches the minimum", () => {
    expect(ensureContrast("#777777", ["#000000", "#ffffff"], 4.5, "#FFFFFF")).toBe("#ffffff");
  });

  it("joins only truthy class parts", () => {
    expect(classNames("a", false, undefined, null, "", "b")).toBe("a b");
  });
});
