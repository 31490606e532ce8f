// Models and routing: roles, the preset, endpoint detection, probing and adding, self-tests.
import { readJsonBody } from "../json.js";
import { ok } from "../router.js";
import { bad, oneOf, requireObject, strict } from "../world/checks.js";
import { modelsOf } from "../world/models.js";
import { choosePreset } from "../world/preset.js";

const PRESETS = ["frugal", "balanced", "advisor", "max_quality", "offline", "claude_only"];

export function modelRoutes({ state }) {
  const models = () => modelsOf(state);
  return [
    { method: "GET", path: "/roles", handle: () => ok(models().roles()) },
    {
      method: "PUT",
      path: "/preset",
      handle: async ({ req }) => {
        const body = strict(requireObject(await readJsonBody(req)), ["preset"]);
        if (body.preset === undefined) throw bad("preset", "required");
        choosePreset(state, oneOf(body.preset, "preset", PRESETS));
        return ok({ preset: state.catalog.preset });
      },
    },
    { method: "GET", path: "/endpoints/detect", handle: () => ok(models().detect()) },
    { method: "POST", path: "/endpoints/probe", handle: async ({ req }) => ok(await models().probe(await readJsonBody(req))) },
    { method: "POST", path: "/endpoints", handle: async ({ req }) => ok(models().add(await readJsonBody(req))) },
    { method: "POST", path: "/endpoints/qualify", handle: async ({ req }) => ok(models().qualify(await readJsonBody(req))) },
  ];
}
