// Plain text work on model references, kept apart from the endpoint schemas.

export interface ModelRefParts {
  endpoint: string;
  model: string;
}

/**
 * Splits an "endpoint:model" text at its first colon; the model part may hold
 * further colons (local:qwen:7b). Callers test for a colon first.
 */
export function splitModelRef(ref: string): ModelRefParts {
  const colon = ref.indexOf(':');
  // Without a colon the whole text stands for both parts.
  if (colon < 0) return { endpoint: ref, model: ref };
  return { endpoint: ref.slice(0, colon), model: ref.slice(colon + 1) };
}
