// Pure pieces of adding a model server: names, vault names, the proposed model and the form's state.
import type { DetectedEndpoint, Endpoint, LocalServerKind } from '../../records';
import type { Outside } from '../../shared/outside-text';

export const localServerLabels: Readonly<Record<LocalServerKind, string>> = {
  ollama: 'Ollama',
  lmstudio: 'LM Studio',
  llamacpp: 'llama.cpp',
  vllm: 'vLLM',
  sglang: 'SGLang',
  localai: 'LocalAI',
  jan: 'Jan',
  'openai-compatible': 'OpenAI-compatible',
};

const withoutTrailingSlashes = (url: string) => url.replace(/\/+$/, '');

export function sameBaseUrl(a: string, b: string): boolean {
  return withoutTrailingSlashes(a) === withoutTrailingSlashes(b);
}

/** The configured endpoint that already serves this URL, if any. */
export function addedAs(server: DetectedEndpoint, endpoints: readonly Pick<Endpoint, 'name' | 'baseUrl'>[]): Outside | null {
  return endpoints.find((endpoint) => sameBaseUrl(endpoint.baseUrl, server.url))?.name ?? null;
}

/** The server's kind as a name (`local` for a generic server), numbered from 2 when taken. */
export function proposedName(kind: LocalServerKind, endpoints: readonly Pick<Endpoint, 'name'>[]): string {
  const base = kind === 'openai-compatible' ? 'local' : kind;
  const taken = new Set(endpoints.map((endpoint) => endpoint.name));
  if (!taken.has(base)) return base;
  for (let n = 2; ; n++) if (!taken.has(`${base}-${n}`)) return `${base}-${n}`;
}

const PREFERRED = ['coder', 'devstral', 'code', 'qwen', 'deepseek'];

export function proposedModel(models: readonly string[]): string {
  const usable = models.filter((model) => !model.toLowerCase().includes('embed'));
  for (const word of PREFERRED) {
    const found = usable.find((model) => model.toLowerCase().includes(word));
    if (found !== undefined) return found;
  }
  return usable[0] ?? models[0] ?? '';
}

/** The vault secret that holds an endpoint's key. */
export function endpointVaultName(name: string): string {
  const cleaned = name
    .toLowerCase()
    .replace(/[^a-z0-9_.-]+/g, '-')
    .replace(/^[^a-z0-9]+/, '');
  return `endpoint-${cleaned === '' ? 'key' : cleaned}`.slice(0, 64);
}

/**
 * Another configured endpoint whose key would live under the same vault name: storing this key
 * would overwrite that endpoint's. None when the name is free.
 */
export function vaultClash(name: string, endpoints: readonly Pick<Endpoint, 'name'>[]): Outside | null {
  const wanted = endpointVaultName(name);
  return endpoints.find((endpoint) => endpointVaultName(endpoint.name) === wanted)?.name ?? null;
}

export function vaultClashMessage(name: string, other: string): string {
  return `The key of “${other}” is already stored as ${endpointVaultName(name)}; pick another name so it is not overwritten.`;
}

/**
 * The name a keyed look-up stores its key for: the generic server's name, numbered from 2 until
 * neither an endpoint, another endpoint's vault name nor a secret already in the vault has it, so
 * the provisional key never replaces one and can be removed again when the probe fails.
 */
export function lookUpKeyName(endpoints: readonly Pick<Endpoint, 'name'>[], secrets: readonly string[]): string {
  const blocked = new Set([...secrets, ...endpoints.map((endpoint) => endpointVaultName(endpoint.name))]);
  const taken = new Set(endpoints.map((endpoint) => endpoint.name));
  for (let n = 1; ; n++) {
    const name = n === 1 ? 'local' : `local-${n}`;
    if (!taken.has(name) && !blocked.has(endpointVaultName(name))) return name;
  }
}

/** The question asked before a typed key replaces a secret the vault already holds. */
export function replaceSecretQuestion(vault: string): { title: string; body: string } {
  return {
    title: `Replace the secret ${vault}?`,
    body: `The vault already holds a secret called ${vault}: another endpoint, or something set by hand, may use it. Storing this key replaces it for all of them.`,
  };
}

export const ENDPOINT_NAME = /^[A-Za-z0-9._-]+$/;

export interface EndpointFormState {
  /** Look-up needs a URL and no request out. */
  canLookUp: boolean;
  /** Adding needs a valid name, a selected server and no request out. */
  canAdd: boolean;
  nameError: string | null;
}

export function endpointFormState(input: {
  url: string;
  name: string;
  selected: boolean;
  busy: boolean;
  endpoints: readonly Pick<Endpoint, 'name'>[];
  keyTyped: boolean;
}): EndpointFormState {
  const name = input.name.trim();
  let nameError: string | null = null;
  if (name !== '' && !ENDPOINT_NAME.test(name)) nameError = 'Use letters, digits, “.”, “_” and “-” only.';
  else if (input.endpoints.some((endpoint) => endpoint.name === name)) nameError = `There is already an endpoint called “${name}”.`;
  else if (name !== '' && input.keyTyped) {
    const other = vaultClash(name, input.endpoints);
    if (other !== null) nameError = vaultClashMessage(name, other);
  }
  return {
    canLookUp: !input.busy && input.url.trim() !== '',
    canAdd: !input.busy && input.selected && name !== '' && nameError === null,
    nameError,
  };
}
