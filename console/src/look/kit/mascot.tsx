// The pixel-art mascot that shows the agents' mood.
import type { ReactNode } from "react";
import { classNames } from "../colour";
import { MASCOT_COLOURS as C, MASCOT_SHAPES, MOODS, MOUTHS, type MascotMood } from "./mascot-art";

export interface MascotProps {
  mood?: MascotMood;
  /** Width in px; the height follows the 16:13 grid. */
  size?: number;
  /** Without a label the mascot is decoration only. */
  label?: string;
  /** Sparks, confetti and the like; by default only at 48 px and up. */
  extras?: boolean;
  /** Never moves and draws no extras. */
  still?: boolean;
  className?: string;
}

function Extras({ mood }: { mood: MascotMood }): ReactNode {
  switch (mood) {
    case "working":
      return <span className="pk-pelkrow__spark" aria-hidden="true" />;
    case "needsYou":
      return (
        <span className="pk-pelkrow__alert" aria-hidden="true">
          !
        </span>
      );
    case "done":
      return [1, 2, 3].map((n) => (
        <span key={n} className={`pk-pelkrow__confetti pk-pelkrow__confetti--${n}`} aria-hidden="true" />
      ));
    case "paused":
      return [1, 2].map((n) => (
        <span key={n} className={`pk-pelkrow__z pk-pelkrow__z--${n}`} aria-hidden="true">
          z
        </span>
      ));
    case "failed":
      return <span className="pk-pelkrow__drop" aria-hidden="true" />;
    default:
      return null;
  }
}

export function Mascot({ mood = "idle", size = 24, label, extras, still = false, className }: MascotProps) {
  const art = MOODS[mood] ?? MOODS.idle;
  const height = Math.round((size * 13) / 16);
  const mouth = MOUTHS[art.mouth];
  const showExtras = !still && (extras ?? size >= 48);
  const a11y = label ? { role: "img", "aria-label": label } : { "aria-hidden": true };
  return (
    <span
      {...a11y}
      data-mood={mood}
      className={classNames(
        "pk-pelkrow",
        `pk-pelkrow--${still ? "none" : art.motion}`,
        `pk-pelkrow--mood-${mood}`,
        art.muted && "pk-pelkrow--muted",
        className,
      )}
      style={{ width: size, height }}
    >
      <svg
        className="pk-pelkrow__svg"
        width={size}
        height={height}
        viewBox="0 0 16 13"
        shapeRendering="crispEdges"
        aria-hidden="true"
        focusable="false"
      >
        <path d={MASCOT_SHAPES.body} fill={art.muted ? C.stopped : C.body} />
        {art.muted ? null : <path d={MASCOT_SHAPES.ears} fill={C.shade} />}
        <path d={mouth.mouth} fill={C.mouth} />
        {mouth.teeth ? <path d={mouth.teeth} fill={C.white} /> : null}
        <g className={classNames("pk-pelkrow__eyes", mood === "idle" && "pk-pelkrow__eyes--blink")}>
          {art.whites ? <path d={art.whites} fill={C.white} /> : null}
          <path d={art.pupils} fill={C.pupil} />
        </g>
        {art.wrench ? <path d={MASCOT_SHAPES.wrench} fill={C.tool} /> : null}
      </svg>
      {showExtras ? <Extras mood={mood} /> : null}
    </span>
  );
}
