// The routing preset new tasks start with; a change is announced on the event stream.

export function choosePreset(state, preset, by = "you") {
  if (state.catalog.preset === preset) return;
  state.catalog.preset = preset;
  state.events.publish("preset.changed", { preset, by });
}
