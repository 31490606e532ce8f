import { renderToStaticMarkup } from "react-dom/server";
import { describe, expect, it } from "vitest";
import { Card, EmptyState, Meter, ModelChip, Segmented, Select, mascotVerb, Mascot, Dot, Button } from ".";
import { ThemeProvider, useTheme } from "../provider";

const html = (node: React.ReactNode) => renderToStaticMarkup(node);

describe("Mascot", () => {
  it.each([
    [24, 20],
    [96, 78],
  ])("size %i is %i px high", (size, height) => {
    expect(html(<Mascot size={size} />)).toContain(`width:${size}px;height:${height}px`);
  });

  it.each<[string, React.ReactNode, boolean]>([
    ["size 48 shows extras", <Mascot mood="working" size={48} />, true],
    ["size 47 does not", <Mascot mood="working" size={47} />, false],
    ["size 47 with extras asked for", <Mascot mood="working" size={47} extras />, true],
    ["size 96 with extras refused", <Mascot mood="working" size={96} extras={false} />, false],
    ["a still mascot never", <Mascot mood="working" size={96} extras still />, false],
  ])("%s", (_name, node, shown) => {
    expect(html(node).includes("pk-pelkrow__spark")).toBe(shown);
  });

  it("does not move when still", () => {
    const out = html(<Mascot mood="done" size={64} still />);
    expect(out).toContain("pk-pelkrow--none");
    expect(out).not.toContain("pk-pelkrow--jump");
  });

  it("draws the stopped mood muted, earless and with a flat mouth", () => {
    const out = html(<Mascot mood="stopped" />);
    expect(out).toContain("pk-pelkrow--muted");
    expect(out).toContain('fill="#8FA89A"');
    expect(out).not.toContain('fill="#2E8F5E"'); // ears
    expect(out).toContain('d="M4 8h8v1h-8z"');
    expect(out).not.toContain('fill="#F4F7F2"'); // no teeth, no whites
  });

  it("is an image only when labelled", () => {
    expect(html(<Mascot label="Agents are idle" />)).toMatch(/role="img" aria-label="Agents are idle"/);
    expect(html(<Mascot />)).toContain('aria-hidden="true"');
  });

  it.each([
    [0, "Tinkering"],
    [7, "Tinkering"],
    [6, "Pelkrowing"],
    [-1, "Pelkrowing"],
    [-8, "Pelkrowing"],
  ])("mascotVerb(%i) is %s", (n, verb) => {
    expect(mascotVerb(n)).toBe(verb);
  });
});

describe("Meter", () => {
  it("draws an overrun full but reports it as is", () => {
    const out = html(<Meter value={1.3} label="Used" />);
    expect(out).toContain('aria-valuenow="130"');
    expect(out).toContain('class="pk-meter__fill" style="width:100%"');
  });

  it("cuts the highlight to the value and leaves it out when empty", () => {
    expect(html(<Meter value={0.4} highlight={0.9} label="Used" />)).toContain(
      'class="pk-meter__highlight" style="width:40%"',
    );
    expect(html(<Meter value={0} highlight={0.5} label="Used" />)).not.toContain("pk-meter__highlight");
  });
});

describe("kit markup", () => {
  it("draws the select as the kit's, keeping the caller's class and props", () => {
    const out = html(
      <Select className="x" aria-label="Status" defaultValue="b">
        <option value="a">A</option>
        <option value="b">B</option>
      </Select>,
    );
    expect(out).toMatch(/^<select aria-label="Status" class="pk-select x">/);
  });

  it("keeps the model in the tooltip of a compact chip", () => {
    const out = html(<ModelChip kind="claude" model="opus-4" compact />);
    expect(out).toContain('title="Claude model: opus-4"');
    expect(out).toContain('aria-label="Claude model opus-4"');
    expect(out).not.toContain("pk-model__name");
    expect(html(<ModelChip kind="local" />)).toContain('title="local model" aria-label="local model"');
  });

  it("renders outside text as text", () => {
    const out = html(<EmptyState title={"<img src=x onerror=alert(1)>"}>body</EmptyState>);
    expect(out).toContain("&lt;img src=x");
    expect(out).not.toContain("<img");
  });

  it("adds a given class after its own and passes attributes on", () => {
    expect(html(<Button variant="primary" size="sm" className="extra" disabled />)).toBe(
      '<button disabled="" type="button" class="pk-btn pk-btn--primary pk-btn--sm extra"></button>',
    );
    expect(html(<Dot tone="success" />)).toBe('<span aria-hidden="true" class="pk-dot pk-dot--success"></span>');
  });

  it("gives a card a header only with a title or actions", () => {
    expect(html(<Card>x</Card>)).toBe('<section class="pk-card">x</section>');
    expect(html(<Card actions="a" tone="danger">x</Card>)).toBe(
      '<section class="pk-card pk-card--danger"><div class="pk-card__header"><div class="pk-card__actions">a</div></div>x</section>',
    );
  });

  it("marks the current segmented option as pressed", () => {
    const out = html(
      <Segmented label="Layout" value="split" onChange={() => {}} options={[{ value: "unified", label: "Unified" }, { value: "split", label: "Split" }]} />,
    );
    expect(out).toContain('role="group" aria-label="Layout"');
    expect(out).toMatch(/aria-pressed="false"[^>]*>Unified/);
    expect(out).toMatch(/aria-pressed="true"[^>]*>Split/);
  });
});

describe("useTheme", () => {
  function Probe() {
    const { theme, accent, mascot } = useTheme();
    return <span>{`${theme} ${accent} ${mascot}`}</span>;
  }

  it("reads the provider's context and refuses to run outside it", () => {
    expect(html(<ThemeProvider><Probe /></ThemeProvider>)).toBe("<span>graphite ink true</span>");
    expect(() => html(<Probe />)).toThrow("useTheme must be used inside <ThemeProvider>");
  });
});
