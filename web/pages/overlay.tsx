import '../theme.css';
import { OverlayPage } from '../overlay/OverlayPage';
import { mount } from './mount';

mount(<OverlayPage />);
