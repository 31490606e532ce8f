// Which model chip a ledger row shows: Claude by its kind, else the model's class, where a
// model that merely looks like Claude but ran elsewhere counts as other.
import type { Endpoint } from '../../records';
import { modelClass } from '../../frame/model-class';
import type { ModelKind } from '../../look/kit';

export function modelChipKind(model: string, kind: string, endpoints: readonly Pick<Endpoint, 'name' | 'tags' | 'baseUrl'>[]): ModelKind {
  if (kind === 'claude') return 'claude';
  const found = modelClass(model, endpoints);
  return found === 'claude' ? 'other' : found;
}
