export { Badge, ModelChip, type BadgeProps, type ModelChipProps, type ModelKind } from "./badge";
export { Button, type ButtonProps, type ButtonVariant } from "./button";
export { Card, EmptyState, Stat, type CardProps, type EmptyStateProps, type StatProps } from "./card";
export { Kbd, Dot, Spinner, SrOnly, type DotProps, type SpinnerProps } from "./small";
export { Meter, type MeterProps } from "./meter";
export { Segmented, type SegmentedOption, type SegmentedProps } from "./segmented";
export { Mascot, type MascotProps } from "./mascot";
export { mascotVerb, MASCOT_VERBS, type MascotMood } from "./mascot-art";
export type { Tone } from "./tones";
