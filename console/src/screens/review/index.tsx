import type { RouteScreenProps } from '../../frame/screen-props';
import { ReviewScreen } from './review-screen';

export default function Review({ route, navigate }: RouteScreenProps) {
  return <ReviewScreen taskId={route.taskId} navigate={navigate} />;
}
