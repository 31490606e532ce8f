// Writes every palette and accent as CSS custom properties, so that switching theme or
// accent at run time only changes attributes on the root element.
import { COLOUR_NAMES, accentColours, deriveColours, themeColours, themes } from "./derive";
import { ACCENTS, DEFAULT_DARK_THEME, DEFAULT_LIGHT_THEME, type ThemeDefinition } from "./palettes";
import { FIXED_SCALES } from "./scales";

export const TOKEN_STYLE_ID = "pelkrow-tokens";

function kebab(key: string): string {
  return key.replace(/[A-Z]/g, (c) => `-${c.toLowerCase()}`);
}

export function tokenName(group: string, key: string): string {
  return group === "color" ? `--pk-${kebab(key)}` : `--pk-${group}-${kebab(key)}`;
}

function block(selector: string, declarations: string[]): string {
  return `${selector} {\n  ${declarations.join("\n  ")}\n}`;
}

function mediaBlock(query: string, inner: string): string {
  return `@media ${query} {\n${inner.replace(/^/gm, "  ")}\n}`;
}

function plainColours(definition: ThemeDefinition) {
  // The built-in plain sets are already computed; anything else is derived here.
  return themes().includes(definition) ? themeColours(definition.id) : deriveColours(definition);
}

function colourDeclarations(definition: ThemeDefinition): string[] {
  const colours = plainColours(definition);
  return [
    `color-scheme: ${definition.appearance};`,
    ...COLOUR_NAMES.map((name) => `${tokenName("color", name)}: ${colours[name]};`),
  ];
}

const STILL = [`${tokenName("motion", "fast")}: 0ms;`, `${tokenName("motion", "normal")}: 0ms;`];

export function tokenCss(definitions: readonly ThemeDefinition[] = themes()): string {
  const scales = FIXED_SCALES.flatMap(([group, values]) =>
    values.map(([key, value]) => `${tokenName(group, key)}: ${value};`),
  );
  const byId = (id: string) => themes().find((t) => t.id === id)!;
  const blocks = [
    block(":root", [...scales, ...colourDeclarations(byId(DEFAULT_DARK_THEME))]),
    mediaBlock(
      "(prefers-color-scheme: light)",
      block(":root:not([data-theme])", colourDeclarations(byId(DEFAULT_LIGHT_THEME))),
    ),
  ];
  for (const definition of definitions) {
    const selector = `:root[data-theme='${definition.id}']`;
    blocks.push(block(selector, colourDeclarations(definition)));
    for (const accent of ACCENTS) {
      if (accent.id === "ink") continue;
      const c = accentColours(definition, accent.id, plainColours(definition));
      blocks.push(
        block(`${selector}[data-accent='${accent.id}']`, [
          `${tokenName("color", "accent")}: ${c.accent};`,
          `${tokenName("color", "onAccent")}: ${c.onAccent};`,
          `${tokenName("color", "focus")}: ${c.focus};`,
        ]),
      );
    }
  }
  blocks.push(mediaBlock("(prefers-reduced-motion: reduce)", block(":root", STILL)));
  blocks.push(block(":root[data-motion='off']", STILL));
  return blocks.join("\n");
}
