import type { RouteScreenProps } from '../../frame/screen-props';
import { Placeholder } from '../placeholder';

export default function Screen({ route }: RouteScreenProps) {
  return <Placeholder view={route.view} />;
}
