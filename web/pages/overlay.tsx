import { mount } from './mount';

mount(<main />);
