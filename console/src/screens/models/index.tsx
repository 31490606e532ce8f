import type { RouteScreenProps } from '../../frame/screen-props';
import { ModelsView } from './models-view';
import { UsageView } from './usage-view';

export default function ModelsScreen({ route }: RouteScreenProps) {
  return route.view === 'usage' ? <UsageView /> : <ModelsView />;
}
